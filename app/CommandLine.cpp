// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace tovrell::gui {

int handleCommandLine(int argc, char *argv[])
{
    if (argc <= 1)
        return -1;
    const QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovrell"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A wizard that writes the head section of an HTML page."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const bool understood = parser.parse(QCoreApplication::arguments());
    QString error = parser.errorText();
    if (understood && !parser.positionalArguments().isEmpty())
        error =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tovrell: %s\nTry 'tovrell --help' for more information.\n",
                     qPrintable(error));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        std::fputs(qPrintable(parser.helpText()), stdout);
    else if (parser.isSet(version))
        std::printf("tovrell %s\n", ProgramVersion);
    return 0;
}

int checkGraphicalSession()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return -1;
    std::fputs("tovrell: the wizard needs a graphical session, and there is none here "
               "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
               stderr);
    return 1;
}

} // namespace tovrell::gui
