// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure these macros record it in the running test and return from this helper only, so
    // the caller goes on with a file that may be missing or short.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An empty file reads as an empty array, so the marker text tells a missing or unreadable file
    // apart from one that exists with no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct stat statusOf(const QString &path)
{
    // Zeroed first because stat's result is not checked: for a missing path every field stays zero
    // instead of holding leftover stack bytes.
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and System bring in dot files, broken links and special files too; sorting by name
    // gives the same order whatever order the directory holds its entries in.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

bool setAttribute(const QString &path, int attribute, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read and only the one bit is changed, so other attributes stay as they
    // were; if reading fails, the && skips the set call and the result is false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | attribute : flags & ~attribute;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

int attributeFlags(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = -1;
    // An open failure and a failed ioctl both leave -1, so callers cannot tell a missing file from
    // a file system without these flags.
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = -1;
    if (fd >= 0)
        ::close(fd);
    return flags;
}

int run(const QString &program, const QStringList &arguments, QByteArray *out, QByteArray *errors)
{
    QProcess process;
    process.start(program, arguments);
    // A failed start, a run longer than ten seconds and a crash all give -1; output is read only
    // after a normal exit.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitCode();
}

int waitFor(pid_t child)
{
    int status = 0;
    // A failed wait and a child ended by a signal both give -1, so a child killed halfway never
    // passes for one that exited.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

tovrell::NewContent bytes(const QByteArray &content)
{
    // The content is captured by value, so the writer may call this after the caller's array is
    // gone; the old file's reader is never used.
    return [content](const tovrell::ReadAt &, const tovrell::WritePiece &out) {
        return out(content.constData(), content.size());
    };
}

void fillDisk(const QString &folder)
{
    QFile filler(folder + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // Whole blocks go first until one no longer fits, then single bytes fill the last partial
    // block; unbuffered, so each failure is seen at once.
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
}

bool mountSmallDisk(const QString &mountPoint, const QString &size)
{
    QDir().mkpath(mountPoint);
    const QByteArray options = "size=" + size.toLatin1();
    return ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                   options.constData()) == 0;
}

void unmount(const QString &mountPoint)
{
    // The immutable attribute is cleared first, and the detach lets the unmount go through even
    // while something is still open on the disk.
    setAttribute(mountPoint, FS_IMMUTABLE_FL, false);
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
}

} // namespace fixtures
