// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserDialogs.h"

#include <QStringList>
#include <QUrl>

// Records every box, beep and link the windows ask for and answers the dialogs from queues,
// so window tests never block on a modal window.
class FakeUserDialogs : public tovrell::gui::UserDialogs
{
public:
    QStringList messages;    // plain message boxes, in order
    QStringList errors;      // standard error boxes, in order
    QStringList questions;   // yes/no questions, in order
    QStringList openFilters; // filters the open dialog was shown with
    QStringList saveFilters; // filters the save dialog was shown with
    QStringList openFolders; // folders the open dialog started in
    QStringList saveFolders; // folders the save dialog started in
    QList<QUrl> links;       // links handed to the desktop
    int beeps = 0;

    QStringList nextOpenNames; // answers of the open dialog; empty string = cancel
    QStringList nextSaveNames; // answers of the save dialog; empty string = cancel
    QList<bool> nextAnswers;   // answers of yes/no questions

    void showMessage(const QString &text) override { messages << text; }
    void showError(const QString &text) override { errors << text; }
    bool askYesNo(const QString &text) override
    {
        questions << text;
        return nextAnswers.isEmpty() ? false : nextAnswers.takeFirst();
    }
    QString openFileName(QWidget *, const QString &filter, const QString &folder) override
    {
        openFolders << folder;
        openFilters << filter;
        return nextOpenNames.isEmpty() ? QString() : nextOpenNames.takeFirst();
    }
    QString saveFileName(QWidget *, const QString &filter, const QString &folder) override
    {
        saveFolders << folder;
        saveFilters << filter;
        return nextSaveNames.isEmpty() ? QString() : nextSaveNames.takeFirst();
    }
    void beep() override { ++beeps; }
    void openLink(const QUrl &url) override { links << url; }

    void clear() { *this = FakeUserDialogs(); }
};
