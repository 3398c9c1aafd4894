// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the application, the wizard window, the hidden About window, the loop.
#include "CommandLine.h"
#include "ControlNames.h"
#include "PageQueue.h"
#include "Pictures.h"
#include "QtUserDialogs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Version.h"
#include "answers/AnswerFiles.h"
#include "answers/AnswerFolder.h"
#include "posix/HomeFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

using tovrell::gui::PageQueue;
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
    QApplication::setWindowIcon(tovrell::gui::Pictures::windowIcon(QStringLiteral("torch")));

    QtUserDialogs dialogs(applicationTitle);
    // Outlives the window, whose close deletes the answer files in it.
    const tovrell::AnswerFolder answerFolder(tovrell::AnswerFiles::defaultFolder());
    TForm1 Form1(dialogs, tovrell::AnswerFiles(answerFolder.path()));
    TAboutBox AboutBox(dialogs); // no parent: centred on the screen
    Form1.setAboutBox(&AboutBox);

    Form1.show();
    // Step 1 starts on the first page named, as if it had been typed into the path field.
    if (const PageQueue pages(commandLine.pages); !pages.isEmpty())
        Form1.findChild<QLineEdit *>(tovrell::gui::ControlName::LabeledEdit1)
            ->setText(pages.current());
    QTimer::singleShot(0, &Form1, &TForm1::checkInterruptedWrites);
    return application.exec();
}
