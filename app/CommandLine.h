// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell::gui {

// The command line, read only when there is one: --help and --version print their texts; any
// other argument is refused. Returns the status to exit with, or -1 to start the wizard.
int handleCommandLine(int argc, char *argv[]);

// Without a display there is no window to open: says so and returns the status to exit with,
// or -1 when a graphical session is there.
int checkGraphicalSession();

} // namespace tovrell::gui
