// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace tovrell {

// The file a path names as the system itself finds it: every link on the way followed, so
// a relative link inside a linked folder leads where the kernel says and not where joining
// texts would. The page is then reached only through its real folder's descriptor and its
// plain name there, so a write cannot be turned aside to another file.
struct ResolvedTarget
{
    enum class State
    {
        Regular,  // a regular file, open for reading
        Missing,  // the folder is there, the name is free: a new file may be made
        Unusable, // anything else: no folder, a dangling link, a pipe, a device, a folder
    };

    State state = State::Unusable;
    UniqueFd folder;         // the real folder (Regular and Missing)
    QByteArray name;         // the file's name in that folder, no link (Regular and Missing)
    QByteArray path;         // the real folder's path and the name (Regular and Missing)
    UniqueFd reader;         // read-only, on the very file that was checked (Regular)
    struct stat status = {}; // of `reader` (Regular)

    // Resolves and opens without ever blocking (a pipe is opened non-blocking and refused).
    static ResolvedTarget resolve(const QString &path);

    // True while `name` in the folder is still the file `reader` holds.
    bool stillNamesTheFile() const;

    // A write handle on the file, without emptying it, or none (errno set) when `name` is no
    // longer the file that was read.
    UniqueFd openForWriting() const;

    // True when the file must not be rewritten: it has no write bit at all (which stops root
    // too, as a read-only attribute would) or the system refuses to write it.
    bool refusesWrites() const;
};

// The kernel's own answer for the path, every link and ".." resolved; empty when it has none.
QByteArray realPathOf(const QByteArray &path);

// True when both describe the same file (device and inode).
bool isSameFile(const struct stat &a, const struct stat &b);

} // namespace tovrell
