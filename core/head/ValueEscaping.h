// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tovrell {

// Where an answer stands in the wizard's line.
enum class ValuePlace
{
    Text,        // an element's text: the title
    QuotedValue, // inside an attribute's double quotes: a META's content
};

// `value` as a line writes it, so that a reader reads back exactly its characters. In HTML, '&'
// becomes "&amp;" only where a browser would read a character reference there, '"' becomes
// "&quot;" in a quoted value and "</title" becomes "&lt;/title" in the title's text; everything
// else stays as typed ("Q&A", "<b>"). In XML (`xml`), every '&', '<' and '>' is escaped, and '"'
// in a quoted value.
QString escapedValue(const QString &value, ValuePlace place, bool xml);

} // namespace tovrell
