#pragma once

#include <QtGlobal>
#include <functional>

namespace tovrell {

// Faults a test can have the safe writer meet, so that every way a write can fail is tried
// on real files. The program itself always writes with no faults.
struct WriteFaults
{
    // The new content's write fails (as on a full disk) after this many bytes; -1: never.
    qint64 breakOffAfter = -1;
    // Called where the write breaks off, before the failure is handled: a test's child
    // process ends there to leave the files as a crash would.
    std::function<void()> atBreakOff;
    bool syncFails = false;    // syncing the new content reports EIO
    bool closeFails = false;   // closing the new temporary file reports EIO
    bool restoreFails = false; // putting the original back after a failed in-place write fails
};

} // namespace tovrell
