// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageOverwrite.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tovrell {

namespace {

// At most this much of the page's start is held back in memory: as much as a page's head takes.
// A precondition that reads further is checked again on the backup's bytes beyond it.
const qint64 LongestHeldStart = 4 * 1024 * 1024;

} // namespace

PageOverwrite::PageOverwrite(int pageFd, DiskWrites &disk, BackupFile &backup, PageWatch &watch)
    : m_page(pageFd), m_disk(disk), m_backup(backup), m_watch(watch),
      m_heldLength(std::min(watch.reach(), LongestHeldStart)), m_rest(pageFd, disk, m_heldLength)
{
}

WritePiece PageOverwrite::piece()
{
    return [this](const char *data, qint64 size) { return take(data, size); };
}

bool PageOverwrite::take(const char *data, qint64 size)
{
    const qint64 held = std::clamp<qint64>(m_heldLength - m_length, 0, size);
    m_start.append(data, held);
    m_length += size;
    if (held == size)
        return true;
    // The rest begins where the held bytes end.
    if (!m_touched && ::lseek(m_page, m_heldLength, SEEK_SET) != m_heldLength)
        return false;
    return put(m_rest, data + held, size - held);
}

bool PageOverwrite::put(FileSink &sink, const char *data, qint64 size)
{
    if (!m_watch.isAsLeft()) {
        m_sawChange = true;
        errno = ESTALE;
        return false;
    }
    if (!m_backup.recordPiece(sink.end(), data, size) || !sink.write(data, size))
        return false;
    m_touched = true;
    return m_watch.noteOwnWrite();
}

bool PageOverwrite::finish()
{
    if (!m_watch.stillHolds(m_heldLength, readerAt(m_backup.fd()))) {
        m_sawChange = true;
        errno = ESTALE;
        return false;
    }
    FileSink start(m_page, m_disk);
    return ::lseek(m_page, 0, SEEK_SET) == 0 &&
           (m_start.isEmpty() || put(start, m_start.constData(), m_start.size())) &&
           ::ftruncate(m_page, off_t(m_length)) == 0 && start.sync();
}

} // namespace tovrell
