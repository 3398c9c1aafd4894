// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtUserDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace tovrell::gui {

QtUserDialogs::QtUserDialogs(const QString &applicationTitle) : m_applicationTitle(applicationTitle)
{
}

// The boxes have no parent, so Qt centres them on the screen.
void QtUserDialogs::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_applicationTitle, text, QMessageBox::Ok);
    box.exec();
}

void QtUserDialogs::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, m_applicationTitle, text, QMessageBox::Ok);
    box.exec();
}

bool QtUserDialogs::askYesNo(const QString &text)
{
    QMessageBox box(QMessageBox::Question, m_applicationTitle, text,
                    QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// An open dialog that also takes the name of a file that does not exist; the caller decides
// what such a name means.
QString QtUserDialogs::openFileName(QWidget *parent, const QString &filter, const QString &folder)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString QtUserDialogs::saveFileName(QWidget *parent, const QString &filter, const QString &folder)
{
    return QFileDialog::getSaveFileName(parent, QString(), folder, filter);
}

void QtUserDialogs::beep()
{
    QApplication::beep();
}

void QtUserDialogs::openLink(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace tovrell::gui
