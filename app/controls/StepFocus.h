// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace tovrell::gui {

// Gives the focus to the first input of `step`, a panel of `window` (a radio button counts as
// one), else to its first control in the window's tab order, so the keyboard carries on from the
// step the user sees rather than from a hidden one. A step without such a control (the working
// notice) takes the focus itself: no key may reach a hidden button.
void focusFirstControl(QWidget *window, QWidget *step);

} // namespace tovrell::gui
