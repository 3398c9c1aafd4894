// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeCopy.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

bool safeCopy(const QString &from, const QString &to)
{
    const QByteArray temporary = QFile::encodeName(to + ".new");
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    // O_EXCL makes a leftover `to`.new from an earlier run fail the copy rather than be reused.
    const int copy = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (source < 0 || copy < 0)
        return false;
    std::vector<char> piece(256 * 1024);
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(source, piece.data(), piece.size());
        // A read of 0 bytes is the end of the source and success; a negative one is a failure.
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (::write(copy, piece.data(), size_t(got)) != got) {
            copied = false;
            break;
        }
    }
    // The data reaches the disk before the rename, so after a crash `to` names either the old file
    // or the whole copy.
    copied = copied && ::fdatasync(copy) == 0;
    copied = ::close(copy) == 0 && copied;
    ::close(source);
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The && chain skips the rename once anything before it failed; the folder's fsync then makes
    // the rename itself last.
    copied = copied && ::rename(temporary.constData(), QFile::encodeName(to).constData()) == 0 &&
             folderFd >= 0 && ::fsync(folderFd) == 0;
    if (folderFd >= 0)
        ::close(folderFd);
    return copied;
}
