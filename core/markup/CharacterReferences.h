// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tovrell {

// An attribute value with its numeric character references (`&#233;`, `&#xE9;`) and the basic
// named ones (&quot; &amp; &lt; &gt; &apos; &nbsp;) replaced by their characters in UTF-8;
// everything else is left as the page spells it.
QByteArray decodeBasicReferences(const QByteArray &raw);

// Where a text stands in the page: references are read alike in an element's text and in an
// attribute's value, but for a name without its ';' followed by '=', a letter or a digit, which
// a value keeps as it stands ("?a=1&copy=2").
enum class ReferencePlace
{
    Text,
    AttributeValue,
};

// The text with every character reference (named, decimal, hexadecimal) replaced by the
// characters it stands for, as a browser reads them where the text stands: the HTML standard's
// named references, those browsers take without a ';', numbers past Unicode or naming a
// surrogate as U+FFFD and numbers of Windows-1252's C1 range as its characters.
QString decodeCharacterReferences(QStringView text, ReferencePlace place);

// True when a browser reads a character reference at `at`, an '&' of the text.
bool startsCharacterReference(QStringView text, qsizetype at, ReferencePlace place);

} // namespace tovrell
