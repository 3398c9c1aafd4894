// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the application, the wizard window, the hidden About window, the loop.
#include "CommandLine.h"
#include "Pictures.h"
#include "QtUserDialogs.h"
#include "ToolkitTranslations.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Version.h"
#include "answers/AnswerFiles.h"
#include "answers/AnswerFolder.h"
#include "posix/HomeFolder.h"

#include <QApplication>

using tovrell::gui::QtUserDialogs;
using tovrell::gui::TAboutBox;
using tovrell::gui::TForm1;

int main(int argc, char *argv[])
{
    const tovrell::gui::CommandLineRequest commandLine =
        tovrell::gui::handleCommandLine(argc, argv);
    int status = commandLine.exitStatus;
    if (status < 0)
        status = tovrell::gui::checkGraphicalSession();
    if (status >= 0)
        return status;
    tovrell::ensureHomeFolderKnown();
    // The command line is read: Qt is given none of it, so that a page named "-style" after
    // "--" stays a page.
    int applicationArgc = 1;
    QApplication application(applicationArgc, argv);
    const QString applicationTitle = QString::fromLatin1(tovrell::ProductTitle);

    QtUserDialogs dialogs(applicationTitle);
    // Outlives the window, whose close deletes the answer files in it.
    const tovrell::AnswerFolder answerFolder(tovrell::AnswerFiles::defaultFolder());
    TForm1 Form1(dialogs, tovrell::AnswerFiles(answerFolder.path()));
    TAboutBox AboutBox(dialogs); // no parent: centred on the screen
    Form1.setAboutBox(&AboutBox);

    // Only once the first step is on screen, so that none holds it back: the icon the frame and
    // the task bar show, Qt's own texts in Russian (the first step shows none), then the search
    // for interrupted writes, whose questions stand in front of the window.
    QObject::connect(
        &Form1, &TForm1::firstStepShown, &Form1,
        [&Form1, &application] {
            QApplication::setWindowIcon(
                tovrell::gui::Pictures::windowIcon(QStringLiteral("torch")));
            tovrell::gui::installToolkitTranslations(application);
            Form1.checkInterruptedWrites();
        },
        Qt::QueuedConnection);
    Form1.openPages(commandLine.pages);
    Form1.show();
    return application.exec();
}
