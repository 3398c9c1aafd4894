// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/CharacterReferences.h"

#include <QString>
#include <algorithm>
#include <iterator>
#include <string_view>

namespace tovrell {

namespace {

// One entry of the included table: a name as written after '&' (with its ';' when it has one) and
// the one or two characters it stands for.
struct Named
{
    const char *name;
    char32_t first;
    char32_t second; // 0 when the name stands for one character
};

// Sorted by name, for a binary search.
constexpr Named namedReferences[] = {
#include "markup/NamedReferences.inc"
};

// No candidate name is longer than this many characters, which bounds the scan in referenceAt.
constexpr qsizetype LongestName = 32;

// Binary search by plain byte order of the names, so the included table must stay sorted that way;
// only an exact match is returned.
const Named *namedReference(std::string_view name)
{
    const auto found = std::lower_bound(
        std::begin(namedReferences), std::end(namedReferences), name,
        [](const Named &named, std::string_view wanted) { return named.name < wanted; });
    return found != std::end(namedReferences) && found->name == name ? found : nullptr;
}

// What a number in a reference stands for: nothing, a surrogate or a number past Unicode is the
// replacement character, and the C1 range is read as Windows-1252, as browsers read it.
char32_t numberedCharacter(quint64 value)
{
    static constexpr char32_t c1[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Zero, numbers past U+10FFFF and the surrogates give U+FFFD; the 0x110000 that referenceAt
    // clamps long numbers to lands here too.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    // 0x80 to 0x9F index the table from its start; every other number is its own code point.
    if (value >= 0x80 && value <= 0x9F)
        return c1[value - 0x80];
    return char32_t(value);
}

// The value of a decimal or (`hex`) hexadecimal digit; -1 for any other character.
int digitOf(char16_t c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isAsciiAlphanumeric(QChar c)
{
    // QChar's letter-or-number test also takes letters beyond ASCII, hence the bound.
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// At '&': the characters the reference stands for and how many characters it takes; nothing
// when none stands there.
std::optional<std::pair<QString, qsizetype>> referenceAt(QStringView text, qsizetype at,
                                                         ReferencePlace place)
{
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == QLatin1Char('#')) {
        ++i;
        const bool hex =
            i < text.size() && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'));
        if (hex)
            ++i;
        const qsizetype digitsFrom = i;
        quint64 value = 0;
        // Clamping at 0x110000 keeps a long run of digits from overflowing while still leaving a
        // value past Unicode, so "&#99999999999999999999;" gives U+FFFD.
        for (int digit; i < text.size() && (digit = digitOf(text[i].unicode(), hex)) >= 0; ++i)
            value = qMin<quint64>(value * (hex ? 16 : 10) + quint64(digit), 0x110000);
        // "&#" or "&#x" with no digit is no reference, and the caller keeps the '&' as text.
        if (i == digitsFrom)
            return std::nullopt;
        // The ';' is optional and counts in the length only when present.
        if (i < text.size() && text[i] == QLatin1Char(';'))
            ++i;
        const char32_t character = numberedCharacter(value);
        return std::make_pair(QString::fromUcs4(&character, 1), i - at);
    }
    // The longest name the text starts with: names are ASCII letters and digits, and ';'.
    std::string name;
    // Collects at most LongestName ASCII letters and digits, stopping after a ';' when one comes.
    for (qsizetype j = i; j < text.size() && j - i < LongestName; ++j) {
        const QChar c = text[j];
        if (!isAsciiAlphanumeric(c) && c != QLatin1Char(';'))
            break;
        name += char(c.unicode());
        if (c == QLatin1Char(';'))
            break;
    }
    // Tries the longest candidate first, then ever shorter ones, so the longest name in the table
    // that the text begins with wins.
    for (; !name.empty(); name.pop_back()) {
        const Named *named = namedReference(name);
        if (!named)
            continue;
        const qsizetype end = i + qsizetype(name.size());
        // In an attribute value, a match without ';' followed by '=' or a letter or digit ends the
        // search with no reference at all, rather than falling back to a shorter name.
        if (place == ReferencePlace::AttributeValue && name.back() != ';' && end < text.size() &&
            (text[end] == QLatin1Char('=') || isAsciiAlphanumeric(text[end])))
            return std::nullopt;
        QString characters = QString::fromUcs4(&named->first, 1);
        // Some names stand for two characters, the second kept in `second`.
        if (named->second != 0)
            characters += QString::fromUcs4(&named->second, 1);
        return std::make_pair(characters, end - at);
    }
    return std::nullopt;
}

struct NamedReference
{
    const char *name;
    char32_t character;
};

// Every name here carries its ';', so decodeBasicReferences requires it, unlike referenceAt; none
// is a prefix of another, so at most one matches at a given '&'.
constexpr NamedReference basicNames[] = {
    {"quot;", U'"'}, {"amp;", U'&'},   {"lt;", U'<'},
    {"gt;", U'>'},   {"apos;", U'\''}, {"nbsp;", U'\u00A0'},
};

// Replaces the values a number may not name with U+FFFD before encoding as UTF-8.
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
    // Starts past "&#"; the value is clamped at 0x110000 as in referenceAt and taken as the code
    // point, without the C1 reading of numberedCharacter.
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
    // No digit: returning 0 tells the caller to copy the '&' as it stands.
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
    // Without any '&' there is nothing to replace, and the input is returned as it is.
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
                    // The length counts the '&' as well as the name and its ';'.
                    length = 1 + qsizetype(qstrlen(named.name));
                    character = named.character;
                }
            }
        }
        // An '&' that starts no reference is copied and the scan moves one byte on.
        if (length == 0) {
            decoded.append(raw[i++]);
            continue;
        }
        appendUtf8(decoded, character);
        i += length;
    }
    return decoded;
}

bool startsCharacterReference(QStringView text, qsizetype at, ReferencePlace place)
{
    return referenceAt(text, at, place).has_value();
}

QString decodeCharacterReferences(QStringView text, ReferencePlace place)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('&')) {
            // A reference consumes its whole length; an '&' that starts none is copied below as
            // one character.
            if (const auto reference = referenceAt(text, i, place)) {
                decoded += reference->first;
                i += reference->second;
                continue;
            }
        }
        decoded += text[i++];
    }
    return decoded;
}

} // namespace tovrell
