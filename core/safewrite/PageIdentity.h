// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QtGlobal>
#include <optional>
#include <sys/stat.h>

namespace tovrell {

// What tells one state of a page from another: the file (device and inode), its size, its
// modification time to the nanosecond and a checksum of its first bytes. Taken when the page is
// read and compared before it is written, it shows a page that was changed, replaced or swapped
// for another in between. The checksum catches a change of the same size made within the clock's
// step (or with the time set back), where the page's head is; a change further on shows in the
// time.
struct PageIdentity
{
    static constexpr qint64 CheckedPrefix = 64 * 1024;

    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0; // since the epoch
    quint64 prefixChecksum = 0;

    // The identity of the file open as `fd`; nothing when it cannot be read.
    static std::optional<PageIdentity> of(int fd);
    // The same from the file's status and its bytes.
    static std::optional<PageIdentity> of(const struct stat &status, const ReadAt &read);

    // True when the file with this status and these bytes is still this one, unchanged.
    bool matches(const struct stat &status, const ReadAt &read) const;

    bool operator==(const PageIdentity &other) const;
    bool operator!=(const PageIdentity &other) const { return !(*this == other); }
};

// The file's modification time in nanoseconds since the epoch.
qint64 modifiedNsOf(const struct stat &status);
// The system's clock, as modification times are kept: nanoseconds since the epoch.
qint64 nowNs();

} // namespace tovrell
