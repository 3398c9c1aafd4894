// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

namespace tovrell::gui {

// Qt's own texts (its file dialogs, the context menus of fields, its standard buttons) in
// Russian, as the wizard speaks, whatever the user's locale: Qt's translation from the folder Qt
// reports for its translations. False when it is not there: Qt's texts then stay English.
bool installToolkitTranslations(QCoreApplication &application);

} // namespace tovrell::gui
