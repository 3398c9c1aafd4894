// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QUrl;
class QWidget;

namespace tovrell::gui {

// Everything the windows ask of the user or hand to the desktop: message boxes, file dialogs,
// the beep and the mail link. The program uses the real ones; tests hand in a fake that records
// what was shown and answers the next question, so nothing blocks on a modal window.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    // The plain message box: the application title as caption, no icon, one "OK", centred.
    virtual void showMessage(const QString &text) = 0;
    // The standard error box: the application title, the error icon and OK. `text` is shown
    // as given; StandardErrorHandler adds the full stop.
    virtual void showError(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(const QString &text) = 0;

    // The chosen file name, or an empty string when the user cancels. `folder`: where the dialog
    // starts; empty for the dialog's own choice.
    virtual QString openFileName(QWidget *parent, const QString &filter, const QString &folder) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &filter, const QString &folder) = 0;

    virtual void beep() = 0;
    // Hands a link (a "mailto:" link) to the desktop; the outcome is not examined.
    virtual void openLink(const QUrl &url) = 0;
};

} // namespace tovrell::gui
