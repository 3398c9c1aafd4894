// SPDX-License-Identifier: GPL-3.0-or-later
// Another running copy, for the answer folder's tests: takes the lock file named on the command
// line with QLockFile, says "locked", and holds it until its standard input closes or it is
// killed.
#include <QCoreApplication>
#include <QLockFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QLockFile lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.tryLock(0))
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
