// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/DiskWrites.h"

namespace tovrell {

// Writes the new content into an open file from the offset `from` on (where the descriptor
// must stand), and syncs it. Every few megabytes it asks the system to start writing what it has
// so far, so the disk works while the rest is made and the final sync has little left to wait
// for.
class FileSink
{
public:
    FileSink(int fd, DiskWrites &disk, qint64 from = 0);

    bool write(const char *data, qint64 size);
    // Flushes the written bytes to the disk; false with errno set when the system fails.
    bool sync();
    // Where the next byte goes: the offset after the last one written.
    qint64 end() const { return m_end; }
    WritePiece piece();

private:
    int m_fd;
    DiskWrites &m_disk;
    qint64 m_end;
    qint64 m_writeBackFrom; // written bytes from here on are not yet on their way
};

} // namespace tovrell
