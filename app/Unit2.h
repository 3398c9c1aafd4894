// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace tovrell::gui {

class UserDialogs;

// The About window: product name, version, the maker's notice and a contact label that hands
// a "mailto:" link to the user's mail program. Shown modally, as often as asked. Created hidden
// at start, it builds its controls only when first shown, so that start-up does not pay for a
// window the user may never open.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(UserDialogs &dialogs, QWidget *parent = nullptr);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void CommentsClick();
    void OKButtonClick();

private:
    void createControls();
    void showProgramIcon();

    UserDialogs &m_dialogs;
    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Comments = nullptr;
    QPushButton *OKButton = nullptr;
};

} // namespace tovrell::gui
