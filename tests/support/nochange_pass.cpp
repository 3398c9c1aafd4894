// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a pass with no change over each page named on the command line, in place: the page is
// chosen, every step is passed with Next and the preview is applied as it stands.
#include "NoChangePass.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString failure = nochange::passWithNoChange(QString::fromLocal8Bit(argv[i]));
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(failure));
            failed = 1;
        }
    }
    return failed;
}
