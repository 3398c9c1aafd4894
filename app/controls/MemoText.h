// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;

namespace tovrell::gui {

// A memo's whole text as the user typed it: lines separated by CR LF, a final line break only
// when there is one, every other character (a no-break space too) kept as it is.
QString memoText(const QPlainTextEdit *memo);

// The length of that text in characters, each line break counting as two.
qsizetype memoLength(const QPlainTextEdit *memo);

} // namespace tovrell::gui
