// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserDialogs.h"

namespace tovrell::gui {

// The real message boxes, file dialogs, beep and desktop link, all captioned with the
// application title.
class QtUserDialogs : public UserDialogs
{
public:
    explicit QtUserDialogs(const QString &applicationTitle);

    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    bool askYesNo(const QString &text) override;

    QString openFileName(QWidget *parent, const QString &filter, const QString &folder) override;
    QString saveFileName(QWidget *parent, const QString &filter, const QString &folder) override;

    void beep() override;
    void openLink(const QUrl &url) override;

private:
    QString m_applicationTitle;
};

} // namespace tovrell::gui
