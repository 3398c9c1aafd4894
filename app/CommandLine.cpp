// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace tovrell::gui {

namespace {

// An empty argument stays empty, as an empty path field: step 1 refuses it the same way.
QString absolutePage(const QString &page, const QDir &currentFolder)
{
    if (page.isEmpty())
        return page;
    // A relative argument is resolved against the folder, and an absolute one is kept. For
    // example, "index.html" with folder "/home/u/site" becomes "/home/u/site/index.html". On
    // Windows the separators become backslashes.
    return QDir::toNativeSeparators(currentFolder.absoluteFilePath(page));
}

} // namespace

CommandLineRequest readCommandLine(const QStringList &arguments, const QString &currentFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A wizard that writes the head section of an HTML page."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("page"),
        QStringLiteral("Pages to open, one after another: Finish moves to the next."),
        QStringLiteral("[page...]"));

    CommandLineRequest request;
    // parse() is used instead of process(), so the parser neither prints nor exits. The caller
    // gets status 2 for an argument it does not understand.
    if (!parser.parse(arguments)) {
        request.exitStatus = 2;
        request.error = QStringLiteral("tovrell: %1\nTry 'tovrell --help' for more information.\n")
                            .arg(parser.errorText());
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.exitStatus = 0;
        request.output = parser.helpText();
    } else if (parser.isSet(version)) {
        request.exitStatus = 0;
        // Help and version put nothing in `pages`, so the wizard does not start.
        request.output = QStringLiteral("tovrell %1\n").arg(QString::fromLatin1(ProgramVersion));
    } else {
        const QDir folder(currentFolder);
        // The pages keep the order they were given in, and duplicates are kept.
        for (const QString &page : parser.positionalArguments())
            request.pages.append(absolutePage(page, folder));
    }
    return request;
}

CommandLineRequest handleCommandLine(int argc, char *argv[])
{
    // With only the program's name, the default request is returned: status -1 and no pages. No
    // application object is made, and nothing is printed.
    if (argc <= 1)
        return {};
    // The application turns the arguments into text as the system encodes file names.
    const QCoreApplication application(argc, argv);
    // These set what --version and the help text report.
    QCoreApplication::setApplicationName(QStringLiteral("tovrell"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    CommandLineRequest request =
        readCommandLine(QCoreApplication::arguments(), QDir::currentPath());
    // Both texts are printed every time. An empty one writes nothing.
    std::fputs(qPrintable(request.output), stdout);
    std::fputs(qPrintable(request.error), stderr);
    return request;
}

int checkGraphicalSession()
{
    // Any one of the three variables counts as a session. QT_QPA_PLATFORM lets a platform such as
    // offscreen run without a display.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return -1;
    std::fputs("tovrell: the wizard needs a graphical session, and there is none here "
               "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
               stderr);
    // 1 tells the caller to exit with a failure and open no window.
    return 1;
}

} // namespace tovrell::gui
