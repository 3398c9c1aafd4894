// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLineEdit;

namespace tovrell::gui {

// Makes `edit` hold one line of any length: a line break that reaches it by typing, pasting or
// from the program becomes one space, and no length limit cuts an answer short.
void keepOnOneLine(QLineEdit *edit);

} // namespace tovrell::gui
