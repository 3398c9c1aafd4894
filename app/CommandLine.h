// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tovrell::gui {

// What the command line asks for: to exit at once, or to start the wizard on the pages it names.
struct CommandLineRequest
{
    // The status to exit with at once, or -1 to start the wizard.
    int exitStatus = -1;
    // The pages named, in their order, absolute and shown as the path field shows paths. They
    // are not checked here: step 1 refuses a missing page or a folder as it refuses one typed.
    QStringList pages;
    // What to print on standard output (the help, the version) and on standard error (what
    // was not understood).
    QString output;
    QString error;
};

// Reads the arguments (the program's name first), taking relative pages from currentFolder.
// Prints nothing: the texts are in the request.
CommandLineRequest readCommandLine(const QStringList &arguments, const QString &currentFolder);

// The command line, read only when there is one, with its texts printed.
CommandLineRequest handleCommandLine(int argc, char *argv[]);

// Without a display there is no window to open: says so and returns the status to exit with,
// or -1 when a graphical session is there.
int checkGraphicalSession();

} // namespace tovrell::gui
