// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/UndoSession.h"

#include "safewrite/BackupFile.h"
#include "safewrite/SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace tovrell {

namespace {

const QByteArray LockContent = "tovrell undo session 1\n";

} // namespace

UndoSession::UndoSession(const QString &folder)
    : m_folderPath(folder.isEmpty() ? SafeFileWriter::defaultBackupFolder() : folder)
{
}

UndoSession::~UndoSession()
{
    if (m_records.isEmpty())
        release();
}

bool UndoSession::open()
{
    if (m_lock.isOpen())
        return true;
    if (!m_folder.open(m_folderPath, BackupFolder::IfMissing::Create))
        return false;
    // Locked before it takes its name, so that no search finds it unheld.
    QByteArray stem;
    m_lock = m_folder.createTicket(
        "undo.", NewEnding, Ending, LockContent, false, [](const QByteArray &) { return true; },
        stem);
    if (!m_lock.isOpen())
        return false;
    m_name = stem + Ending;
    m_temporary.emplace(stem);
    return true;
}

void UndoSession::forget(const QByteArray &stem)
{
    m_records.removeIf([&stem](const Record &record) { return record.stem == stem; });
}

void UndoSession::release()
{
    // Each ticket goes before its copy: a copy left without one is cleared away by the next search
    // (findInterruptedWrites).
    for (const Record &record : std::as_const(m_records)) {
        m_folder.remove(record.stem + BackupFile::UndoEnding);
        m_folder.remove(record.stem + BackupFile::CopyEnding);
    }
    m_records.clear();
    m_temporary.reset();
    if (m_lock.isOpen())
        m_folder.remove(m_name);
    m_lock.close();
    m_name.clear();
}

bool UndoSession::isHeld(const BackupFolder &folder, const QByteArray &name)
{
    // A shared lock: two searches that look at the same time do not take each other for holders.
    const UniqueFd lock = folder.openOwnFile(name, O_RDONLY);
    return lock.isOpen() && ::flock(lock.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace tovrell
