// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace tovrell {

// An attribute value with its numeric character references (`&#233;`, `&#xE9;`) and the basic
// named ones (&quot; &amp; &lt; &gt; &apos; &nbsp;) replaced by their characters in UTF-8;
// everything else is left as the page spells it.
QByteArray decodeBasicReferences(const QByteArray &raw);

} // namespace tovrell
