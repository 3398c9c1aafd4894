// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/CharacterReferences.h"

#include <QString>

namespace tovrell {

namespace {

struct NamedReference
{
    const char *name;
    char32_t character;
};

constexpr NamedReference basicNames[] = {
    {"quot;", U'"'}, {"amp;", U'&'},   {"lt;", U'<'},
    {"gt;", U'>'},   {"apos;", U'\''}, {"nbsp;", U'\u00A0'},
};

void appendUtf8(QByteArray &into, char32_t character)
{
    // A reference to nothing, to a surrogate or past Unicode stands for the replacement character.
    if (character == 0 || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        character = 0xFFFD;
    into.append(QString::fromUcs4(&character, 1).toUtf8());
}

// At "&#": the number's characters and its value; 0 characters when no digit follows.
qsizetype numericReference(const QByteArray &raw, qsizetype at, char32_t &character)
{
    qsizetype i = at + 2;
    const bool hex = i < raw.size() && (raw[i] == 'x' || raw[i] == 'X');
    if (hex)
        ++i;
    const qsizetype digitsFrom = i;
    quint64 value = 0;
    for (; i < raw.size(); ++i) {
        const char c = raw[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = qMin<quint64>(value * (hex ? 16 : 10) + quint64(digit), 0x110000);
    }
    if (i == digitsFrom)
        return 0;
    if (i < raw.size() && raw[i] == ';')
        ++i;
    character = char32_t(value);
    return i - at;
}

} // namespace

QByteArray decodeBasicReferences(const QByteArray &raw)
{
    if (!raw.contains('&'))
        return raw;
    QByteArray decoded;
    decoded.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            decoded.append(raw[i++]);
            continue;
        }
        char32_t character = 0;
        qsizetype length = 0;
        if (i + 1 < raw.size() && raw[i + 1] == '#') {
            length = numericReference(raw, i, character);
        } else {
            for (const NamedReference &named : basicNames) {
                if (QByteArrayView(raw).sliced(i + 1).startsWith(named.name)) {
                    length = 1 + qsizetype(qstrlen(named.name));
                    character = named.character;
                }
            }
        }
        if (length == 0) {
            decoded.append(raw[i++]);
            continue;
        }
        appendUtf8(decoded, character);
        i += length;
    }
    return decoded;
}

} // namespace tovrell
