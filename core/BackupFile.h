#pragma once

#include "UniqueFd.h"

#include <QString>

namespace tovrell {

// A private, synced copy of a file's original bytes in a folder of the user's own, named
// after the file so that the user can tell what it holds. Deleted with remove(); a backup
// that is never removed stays on disk.
class BackupFile
{
public:
    // Creates the folder (0700) when it is missing and an empty backup (0600) in it.
    bool create(const QString &folder, const QByteArray &fileName);

    // Copies every byte of `sourceFd` into the backup and syncs it and its folder.
    bool fill(int sourceFd);

    int fd() const { return m_file.get(); }
    qint64 size() const { return m_size; }
    QString path() const { return m_path; }
    void remove();

private:
    UniqueFd m_folder;
    UniqueFd m_file;
    QString m_path;
    QByteArray m_name;
    qint64 m_size = 0;
};

} // namespace tovrell
