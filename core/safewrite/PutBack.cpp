// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PutBack.h"

#include <unistd.h>

namespace tovrell {

bool putBack(int pageFd, const ReadAt &backup, qint64 size, DiskWrites &disk)
{
    // Seeks to the start because disk.write takes no offset, and cuts the page only after every
    // piece is over it, so the old tail stays until the backup's bytes are down.
    return ::lseek(pageFd, 0, SEEK_SET) == 0 &&
           copyPieces(readerUpTo(backup, size), 0,
                      [pageFd, &disk](const char *data, qint64 length) {
                          return disk.write(pageFd, data, length);
                      }) &&
           ::ftruncate(pageFd, off_t(size)) == 0 && disk.sync(pageFd);
}

} // namespace tovrell
