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
        // Killed between its two pieces: the system writes a piece it was handed whole, or up to
        // the edge of a page of the file.
        const QByteArray first = "<p>half a new page ", second = "that never ended</p>";
        FaultyDiskWrites faults;
        faults.breakOffAfter = first.size();
        faults.atBreakOff = [] { ::_exit(9); };
        tovrell::SafeFileWriter killed(path, QString(), faults);
        killed.write([&first, &second](const tovrell::ReadAt &, const tovrell::WritePiece &out) {
            return out(first.constData(), first.size()) && out(second.constData(), second.size());
        });
        ::_exit(1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 9;
}
