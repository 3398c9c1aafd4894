// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell::gui {

// Gives the window and the groups of choices the roles assistive technology expects: the
// wizard's top-level widget is a window, a ChoiceGroup a grouping. Installed once.
void installAccessibleRoles();

} // namespace tovrell::gui
