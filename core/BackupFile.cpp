/*
 * Makes a backup of a file's bytes. create makes the folder if needed and opens an exclusive,
 * randomly named file through a directory descriptor. fill copies the source into it and syncs.
 * remove closes the file and unlinks it by name relative to that same descriptor. fill and remove
 * rely on create having succeeded.
 */
#include "BackupFile.h"

#include "PieceStream.h"
#include "PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

bool BackupFile::create(const QString &folder, const QByteArray &fileName)
{
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // mkpath makes only the parents. The last folder is made with mode 0700, and an existing
    // folder keeps its mode.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(nativeFolder.constData(), 0700);
    }
    m_folder =
        UniqueFd(::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_folder.isOpen())
        return false;
    // The name is fileName, a dot, a random base-36 number, then ".orig". O_EXCL retries on a
    // clash, up to 100 times, and any other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_name = fileName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) +
                 ".orig";
        m_file = UniqueFd(::openat(m_folder.get(), m_name.constData(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (m_file.isOpen()) {
            m_path = QDir(folder).filePath(QFile::decodeName(m_name));
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    m_name.clear();
    return false;
}

bool BackupFile::fill(int sourceFd)
{
    const int fd = m_file.get();
    m_size = 0;
    const bool copied =
        copyPieces(readerAt(sourceFd), 0, [this, fd](const char *data, qint64 size) {
            m_size += size;
            return posix::writeFully(fd, data, size);
        });
    // Syncing the folder as well makes the new file's directory entry durable.
    return copied && ::fsync(fd) == 0 && ::fsync(m_folder.get()) == 0;
}

void BackupFile::remove()
{
    m_file.close();
    // Unlinking relative to the folder descriptor removes the entry in the folder that was opened,
    // even if its path has changed since.
    if (!m_name.isEmpty())
        ::unlinkat(m_folder.get(), m_name.constData(), 0);
    m_name.clear();
}

} // namespace tovrell
