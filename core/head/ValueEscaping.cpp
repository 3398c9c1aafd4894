// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/ValueEscaping.h"

#include "markup/CharacterReferences.h"

namespace tovrell {

namespace {

// Every '&', '<' and '>' becomes an entity wherever the value stands; '"' does so only inside a
// quoted value, since in element text it reads back as itself.
QString escapedForXml(const QString &value, ValuePlace place)
{
    QString escaped;
    // Each character adds at least itself, so the result is never shorter than the value.
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else if (c == QLatin1Char('"') && place == ValuePlace::QuotedValue)
            escaped += QLatin1String("&quot;");
        else
            escaped += c;
    }
    return escaped;
}

QString escapedForHtml(const QString &value, ValuePlace place)
{
    // References are read differently in text and in attribute values, so the check of each '&'
    // follows the value's place.
    const ReferencePlace read =
        place == ValuePlace::Text ? ReferencePlace::Text : ReferencePlace::AttributeValue;
    QString escaped;
    escaped.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Only an '&' where startsCharacterReference finds a reference at i is escaped, so "Q&A"
        // stays; '<' is escaped only before "/title", in any case, in the title's text.
        if (c == QLatin1Char('&') && startsCharacterReference(value, i, read))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('"') && place == ValuePlace::QuotedValue)
            escaped += QLatin1String("&quot;");
        else if (c == QLatin1Char('<') && place == ValuePlace::Text &&
                 QStringView(value).sliced(i + 1).startsWith(QLatin1String("/title"),
                                                             Qt::CaseInsensitive))
            escaped += QLatin1String("&lt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString escapedValue(const QString &value, ValuePlace place, bool xml)
{
    // HTML escapes only what a browser would misread; XML escapes all markup characters.
    return xml ? escapedForXml(value, place) : escapedForHtml(value, place);
}

} // namespace tovrell
