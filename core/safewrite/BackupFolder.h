// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace tovrell {

// The folder that holds the backups of pages written in place, reached by its descriptor. It is
// used only while it belongs to the user and nobody else may write into it: a backup there is
// trusted to be what this program wrote, and a ticket there names a page to be written over.
class BackupFolder
{
public:
    enum class IfMissing
    {
        Fail,
        Create, // made private to the user (0700), its parents as needed
    };

    // Opens the folder at `path`. False with errno set when it cannot be opened, or EPERM when it
    // belongs to another user or others may write into it.
    bool open(const QString &path, IfMissing ifMissing);

    int fd() const { return m_fd.get(); }
    QString path() const { return m_path; }
    QString pathOf(const QByteArray &name) const;
    // The names of the entries, "." and ".." left out.
    QList<QByteArray> names() const;

    // Opens a file in it with `flags` (never through a link, never blocking on a pipe) only when
    // it is a regular file of the user's own; else not open, with errno set (EPERM for a file of
    // another kind or owner).
    UniqueFd openOwnFile(const QByteArray &name, int flags) const;
    // The same, read-only, and locked (flock, exclusive) against the program's other copies; not
    // open, with errno EWOULDBLOCK, when one of them holds it.
    UniqueFd openLockedOwnFile(const QByteArray &name) const;
    bool isRegularFile(const QByteArray &name) const;
    // Whether anything at all (a link not followed) has the name.
    bool has(const QByteArray &name) const;
    void remove(const QByteArray &name) const;
    bool sync() const;

    // Makes a ticket: writes `content` to a new file named `prefix`, a random word and
    // `newEnding`, locks it (flock) and, when `durable`, syncs it; only then gives it its name,
    // the same stem with `ending`, which must be free, as must be whatever `isStemFree` asks
    // about (false with errno EEXIST for a stem in use; another word is then tried). Returns the
    // open, locked ticket, open for reading and writing, and sets `stem`; or not open with errno
    // set. Nothing is left on failure.
    UniqueFd createTicket(const QByteArray &prefix, const char *newEnding, const char *ending,
                          const QByteArray &content, bool durable,
                          const std::function<bool(const QByteArray &stem)> &isStemFree,
                          QByteArray &stem) const;
    // The same under the stem given, whose `ending` must be free; not synced.
    UniqueFd createTicketAt(const QByteArray &stem, const char *newEnding, const char *ending,
                            const QByteArray &content) const;

private:
    // Locks the new ticket `ticket`, writes `content` into it (synced when `durable`) and renames
    // it from `newName` to `name`, which must be free. False with errno set, the ticket closed and
    // removed, when any of it fails.
    bool nameTicket(UniqueFd &ticket, const QByteArray &newName, const QByteArray &name,
                    const QByteArray &content, bool durable) const;

    QString m_path;
    UniqueFd m_fd;
};

// Whether the file name `name` ends with `ending` after a stem, which it then sets.
bool hasEnding(const QByteArray &name, const char *ending, QByteArray &stem);

} // namespace tovrell
