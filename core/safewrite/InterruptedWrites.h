#pragma once

#include <QList>
#include <QString>

namespace tovrell {

// A page whose write in place was cut off (the program killed, the power gone): the page may
// be mixed, and its original bytes are whole in the backup.
struct InterruptedWrite
{
    QString page;   // the page's real path
    QString backup; // the copy of its original bytes
};

// The writes whose backups in `folder` no running copy of the program holds. What is left of
// writes that never began, or that ended but were cut off while clearing up, is deleted: the
// page is whole in those cases.
QList<InterruptedWrite> findInterruptedWrites(const QString &folder);

// Puts the backup's bytes back into the page, written safely, and deletes the backup once the
// page is whole. Throws PageBusyError when another copy is writing the page or restoring it,
// and the usual errors of writing a page.
void restoreInterruptedWrite(const InterruptedWrite &write);

// The real path of the file `path` names (links and ".." resolved), as InterruptedWrite::page
// holds it; empty when there is none.
QString realPathOf(const QString &path);

} // namespace tovrell
