// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/UndoSession.h"

#include "safewrite/BackupFile.h"
#include "safewrite/SafeFileWriter.h"

#include <utility>

namespace tovrell {

UndoSession::UndoSession(const QString &folder)
    : m_folderPath(folder.isEmpty() ? SafeFileWriter::defaultBackupFolder() : folder)
{
}

UndoSession::~UndoSession()
{
    // A session still holding copies leaves its file and copies on disk for the next start to
    // offer back.
    if (m_records.isEmpty())
        release();
}

bool UndoSession::open()
{
    if (m_file)
        return true;
    if (!m_folder.open(m_folderPath, BackupFolder::IfMissing::Create))
        return false;
    // create() sets m_name, from which the temporary ticket's stem is taken below.
    UndoSessionFile file = UndoSessionFile::create(m_folder, m_name);
    if (!file.isOpen())
        return false;
    m_file = std::make_shared<UndoSessionFile>(std::move(file));
    // For "undo.k3x9a.session" the shared temporary ticket's stem is "undo.k3x9a".
    m_temporary.emplace(m_name.chopped(qsizetype(qstrlen(UndoSessionFile::Ending))));
    return true;
}

void UndoSession::forget(const QByteArray &stem)
{
    // Only the list forgets the copy; its file stays on disk.
    m_records.removeIf([&stem](const Record &record) { return record.ticket.stem == stem; });
}

void UndoSession::release()
{
    // The tickets go before the copies: a copy left without one is cleared away by the next search
    // (findInterruptedWrites).
    if (m_file)
        m_folder.remove(m_name);
    for (const Record &record : std::as_const(m_records))
        m_folder.remove(record.ticket.stem + BackupFile::CopyEnding);
    m_records.clear();
    // Destroying the temporary ticket deletes it from the folder.
    m_temporary.reset();
    m_file.reset();
    m_name.clear();
}

} // namespace tovrell
