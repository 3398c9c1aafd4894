// SPDX-License-Identifier: GPL-3.0-or-later
#include "answers/AnswerText.h"

#include "encoding/TextEncoding.h"

#include <QRegularExpression>

namespace tovrell {

namespace {

// The highest Unicode code point. The digit loop stops growing a number once it passes this, so
// `codePoint * 10 + 9` stays far inside char32_t.
constexpr char32_t LastCodePoint = 0x10FFFF;

const QRegularExpression &lineBreak()
{
    // "\r\n" is tried before the single characters, so CR LF counts as one break: "a\r\nb" on one
    // line is "a b", not "a  b".
    static const QRegularExpression pattern(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return pattern;
}

// The code point of the decimal reference "&#N;" at `at`, and its length; nothing when none
// stands there.
std::optional<std::pair<char32_t, qsizetype>> referenceAt(const QString &text, qsizetype at)
{
    if (!QStringView(text).sliced(at).startsWith(QLatin1String("&#")))
        return std::nullopt;
    char32_t codePoint = 0;
    qsizetype end = at + 2;
    // Only ASCII digits count: `unicode() < 0x80` rejects other scripts' digits that
    // QChar::isDigit accepts.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80 &&
           codePoint <= LastCodePoint) {
        codePoint = codePoint * 10 + char32_t(text[end].unicode() - '0');
        ++end;
    }
    // Example: "&#233;" gives (233, 6). "&#;", a missing ';', a value above LastCodePoint and a
    // surrogate such as "&#55296;" give nothing.
    if (end == at + 2 || end >= text.size() || text[end] != QLatin1Char(';') ||
        codePoint > LastCodePoint || QChar::isSurrogate(codePoint))
        return std::nullopt;
    return std::make_pair(codePoint, end + 1 - at);
}

} // namespace

QString shownAnswer(const QString &text)
{
    if (!text.contains(QLatin1String("&#")))
        return text;
    const TextEncoding answers = TextEncoding::windows1251();
    QString shown;
    for (qsizetype i = 0; i < text.size();) {
        const auto reference = referenceAt(text, i);
        if (reference) {
            const QString character = QString::fromUcs4(&reference->first, 1);
            // Only a reference the answers' encoding writes itself comes back as the character.
            if (QLatin1String(answers.encode(character)) ==
                QStringView(text).sliced(i, reference->second)) {
                shown += character;
                i += reference->second;
                continue;
            }
        }
        // Text that is not a convertible reference is copied one UTF-16 unit at a time; a
        // surrogate pair is copied over two turns and stays whole.
        shown += text[i];
        ++i;
    }
    return shown;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(lineBreak());
}

QString onOneLine(const QString &text)
{
    return QString(text).replace(lineBreak(), QStringLiteral(" "));
}

QString withCrLfBreaks(const QString &text)
{
    return QString(text).replace(lineBreak(), QStringLiteral("\r\n"));
}

QString answerCharacters(const QByteArray &answer)
{
    return shownAnswer(TextEncoding::windows1251().decode(answer));
}

} // namespace tovrell
