// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tovrell::gui {

class UserDialogs;

// The folder of the path typed on step 1, for the file dialogs to start in; empty when it names
// no folder there is.
QString dialogFolderOf(const QString &typed);

// The page Create new makes of the name the save dialog returned (in native separators): with
// ".htm" when the name has no extension. Empty when a file of that longer name exists and the
// user will not have it cleared: the save dialog confirmed only the name it returned.
QString newPagePath(const QString &chosen, UserDialogs &dialogs);

} // namespace tovrell::gui
