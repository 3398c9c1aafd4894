// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/DiskWrites.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/WriteOutcome.h"

namespace tovrell {

// Replaces a file by a new one written beside it: a temporary file in the same folder takes
// the whole new content and is synced and closed, every result checked, and only then is it
// renamed over the file, which is never cut short. The rename happens only while the name
// still belongs to the file that was read; the folder is synced after it.
class RenameReplacement
{
public:
    RenameReplacement(const ResolvedTarget &target, DiskWrites &disk);
    ~RenameReplacement(); // removes the temporary file when it did not replace the page

    // Creates the temporary file; for an existing file it takes the file's owner, mode,
    // access list and attributes. False when the folder refuses a new file or the metadata
    // cannot all be carried over; nothing is left behind then.
    bool prepare();

    WriteOutcome commit(const NewContent &content);

private:
    bool createTemporary(mode_t mode);
    void removeTemporary();
    WriteOutcome brokeOff();

    const ResolvedTarget &m_target;
    DiskWrites &m_disk;
    QByteArray m_temporaryName;
    UniqueFd m_temporary;
};

} // namespace tovrell
