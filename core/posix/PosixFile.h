// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

// Small file operations on the operating system's own calls, so that every failure keeps its
// error number (errno) for the message the user sees.
namespace tovrell::posix {

// Writes every byte, retrying short writes and interrupted calls.
// Returns false with errno set when the write breaks off.
bool writeFully(int fd, const char *data, qint64 size);

enum class Links
{
    Follow, // a symbolic link is opened through to its file
    Refuse, // a symbolic link in the file's place is refused
};

// Opens a regular file and nothing else, never blocking (a pipe without a writer would hold
// open() or read() for ever). `flags` as for open(); without O_TRUNC, so that a file that is
// refused keeps its bytes. Refuses, with errno EACCES: a pipe, a device, a folder, a symbolic
// link where links are refused, and, for writing, a file with no write bit (which stops root
// too, as a read-only attribute would). Returns the descriptor, or -1 with errno set.
int openRegular(const QString &path, int flags, Links links);

// Tries names made of `prefix`, a random word and `suffix` (the last one tried in `name`) until
// `take` succeeds, or fails for another reason than a name in use (EEXIST).
bool takeUniqueName(const QByteArray &prefix, const QByteArray &suffix, QByteArray &name,
                    const std::function<bool(const QByteArray &)> &take);

// Creates a new file in the folder `folderFd`, named `prefix`, a random word, then `suffix`,
// open for reading and writing (O_EXCL, never through a link) with `mode`. Returns the
// descriptor and sets `name`, or -1 with errno set.
int createUnique(int folderFd, const QByteArray &prefix, const QByteArray &suffix, mode_t mode,
                 QByteArray &name);

// Makes the folder's entries (a new name, a rename, a deletion) durable. True where the file
// system has nothing to sync (EINVAL); false with errno set when the sync fails.
bool syncFolder(int folderFd);

// The step of rewriting a file that failed, if any.
enum class RewriteStep
{
    Done,
    Create, // the file could not be created or emptied
    Write,  // the write broke off
    Close,  // closing reported a failure
};

// Creates the regular file or empties it, and writes the bytes; a read-only file is left
// untouched. Returns the step that failed, with errno set.
RewriteStep rewriteFile(const QString &path, const QByteArray &bytes, Links links);

} // namespace tovrell::posix
