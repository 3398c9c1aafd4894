// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
    bool isRegularFile(const QByteArray &name) const;
    // Whether anything at all (a link not followed) has the name.
    bool has(const QByteArray &name) const;
    void remove(const QByteArray &name) const;
    bool sync() const;

private:
    QString m_path;
    UniqueFd m_fd;
};

} // namespace tovrell
