// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

namespace tovrell {

// Gives the new, still empty file `toFd` everything about the file `fromFd` but its bytes:
// owner and group, then the mode, then every extended attribute, then the attribute flags
// (chattr's no-dump, no-atime, synchronous, no-copy-on-write ...). The access control list is
// the attribute "system.posix_acl_access", so it is copied with the others; it comes after
// the mode because setting the mode rewrites the list's mask, and the list in turn sets the
// group bits. Attributes the new file has and the old one lacks (an inherited default list)
// are removed. False, with errno set, when any of it cannot be carried over.
bool carryMetadata(int fromFd, const struct stat &from, int toFd);

} // namespace tovrell
