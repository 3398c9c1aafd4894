// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tovrell {

// The name of the encoding a label stands for, as browsers read labels: the label with the
// spaces around it removed, in any letter case ("  Latin1 " is "windows-1252"). Names are the
// Encoding Standard's, in lower case ("utf-8", "koi8-r", "shift_jis", "replacement"). Nothing
// when browsers do not know the label.
std::optional<QByteArray> encodingNameForLabel(QByteArrayView label);

// True for the Encoding Standard's legacy single-byte encodings (KOI8-R, ISO-8859-2,
// windows-1251 ...), by name.
bool isSingleByteEncoding(QByteArrayView name);

} // namespace tovrell
