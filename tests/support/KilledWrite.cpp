// SPDX-License-Identifier: GPL-3.0-or-later
#include "KilledWrite.h"

#include "FaultyDiskWrites.h"
#include "safewrite/SafeFileWriter.h"

#include <QFile>
#include <sys/wait.h>
#include <unistd.h>

bool killWriteHalfway(const QString &path)
{
    if (::link(QFile::encodeName(path).constData(),
               QFile::encodeName(path + QStringLiteral(".link")).constData()) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.breakOffAfter = 20;
        faults.atBreakOff = [] { ::_exit(9); };
        tovrell::SafeFileWriter killed(path, QString(), faults);
        killed.write([](const tovrell::ReadAt &, const tovrell::WritePiece &out) {
            return out("<p>half a new page that never ended</p>", 40);
        });
        ::_exit(1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 9;
}
