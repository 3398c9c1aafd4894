// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace tovrell {

// A private, synced copy of a page's original bytes, kept while the page is written in place,
// in a folder of the user's own and named after the page ("page.htm.k3x9a.orig"), so that the
// user can tell what it holds. Beside it a ticket ("page.htm.k3x9a.page") holds the page's
// path. The ticket is in place before the copy is begun and goes before the copy does, and the
// writer holds a lock on it all the while: a ticket that nobody holds, beside a copy, belongs
// to a write that was cut off, and names the page that copy can make whole again
// (InterruptedWrites).
class BackupFile
{
public:
    // The endings of a backup's files.
    static constexpr const char *TicketEnding = ".page";
    static constexpr const char *NewTicketEnding = ".page.new"; // while the ticket is written
    static constexpr const char *PartEnding = ".part";          // while the copy is made
    static constexpr const char *CopyEnding = ".orig";

    // Creates the folder (0700) when it is missing, the ticket naming `pagePath`, and an empty
    // copy (0600). False with errno set when any of it fails; nothing is left behind then.
    bool create(const QString &folder, const QByteArray &fileName, const QByteArray &pagePath);

    // Copies every byte of `sourceFd` into the copy, syncs it and gives it its final name.
    bool fill(int sourceFd);

    int fd() const { return m_copy.get(); }
    qint64 size() const { return m_size; }
    QString path() const; // of the copy
    // Deletes the ticket, then the copy: once the page is whole again.
    void remove();

private:
    // Writes, syncs and locks a ticket under a new stem; true with m_stem empty when the stem
    // turned out to be in use.
    bool createTicket(const QByteArray &fileName, const QByteArray &pagePath);
    bool isStemFree(const QByteArray &stem) const;

    UniqueFd m_folder;
    UniqueFd m_ticket; // locked while this writer lives
    UniqueFd m_copy;
    QString m_folderPath;
    QByteArray m_stem; // "page.htm.k3x9a"
    QByteArray m_copyName;
    qint64 m_size = 0;
};

} // namespace tovrell
