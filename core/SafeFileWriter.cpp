#include "SafeFileWriter.h"

#include "PosixFile.h"

#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

// Root saving a user's page must not hand it over to root. Changing the owner clears the
// set-user-ID and set-group-ID bits, so the mode is set again afterwards. Failures are
// ignored: an ordinary user cannot give a file away, and the content matters more.
void keepOwnerAndMode(int fd, const struct stat &original)
{
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        return;
    (void)::fchmod(fd, original.st_mode & 07777);
}

// Writes the bytes over the file from its start, cuts it to their length and syncs it.
// Overwriting before cutting means the file is never empty in between.
bool overwrite(int fd, const char *data, qint64 size)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && posix::writeFully(fd, data, size) &&
           ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString &path) : m_path(path) {}

qint64 SafeFileWriter::bytesToHand(const QByteArray &content) const
{
    return m_breakOffAfter >= 0 ? qMin<qint64>(m_breakOffAfter, content.size()) : content.size();
}

SafeFileWriter::Outcome SafeFileWriter::write(const QByteArray &content)
{
    if (posix::isReadOnly(m_path))
        return Outcome::Refused;
    struct stat original;
    const bool exists = ::stat(QFile::encodeName(m_path).constData(), &original) == 0;

    QSaveFile file(m_path);
    // The direct-write fallback would truncate the file at once; the in-place write below
    // is used instead, which first reads the original bytes to put back.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (exists && !S_ISDIR(original.st_mode))
            return writeInPlace(content);
        return Outcome::Refused;
    }
    if (exists)
        keepOwnerAndMode(file.handle(), original);

    // commit() alone can report success after a full disk cut a buffered write short, so
    // every step is checked and a failed write is cancelled before commit() can publish it.
    const qint64 handed = bytesToHand(content);
    const bool complete = file.write(content.constData(), handed) == content.size() &&
                          file.flush() && file.error() == QFileDevice::NoError;
    if (!complete) {
        file.cancelWriting();
        file.commit();
        return Outcome::BrokeOff;
    }
    return file.commit() ? Outcome::Written : Outcome::BrokeOff;
}

SafeFileWriter::Outcome SafeFileWriter::writeInPlace(const QByteArray &content)
{
    // Read only here, where it is needed: the original bytes to put back if the write fails.
    QFile reader(m_path);
    if (!reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Outcome::Refused;
    const QByteArray original = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        return Outcome::Refused;

    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Refused;

    const qint64 handed = bytesToHand(content);
    if (overwrite(fd, content.constData(), handed) && handed == content.size())
        return ::close(fd) == 0 ? Outcome::Written : Outcome::BrokeOff;
    overwrite(fd, original.constData(), original.size());
    ::close(fd);
    return Outcome::BrokeOff;
}

} // namespace tovrell
