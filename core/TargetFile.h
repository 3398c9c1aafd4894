#pragma once

#include <QByteArray>
#include <QString>

namespace tovrell {

// How the head is written into the chosen page.
enum class TargetKind : qint32
{
    Existing = 0, // merged in front of the page's first <body
    New = 1,      // the page was just made empty; the head becomes its whole content
};

// Creates the file empty (or empties it). Throws InOutError.
void createEmptyFile(const QString &path);

// The merge on bytes: `existing` with every CR LF, lone CR and lone LF made CR LF, cut at
// its first "<body" in any letter case (kept whole when there is none), behind `head`.
QByteArray mergeHead(const QByteArray &head, const QByteArray &existing);

// Writes `headText` into the file at `path`.
// New: the file's whole content becomes headText; returns an empty array.
// Existing: reads the file (Error "Cannot open file <path>"), merges, writes it and returns
// the new content. A page that starts with the UTF-8 byte order mark starts with it again; a
// page in UTF-16 or UTF-32 throws WideEncodingError and is not touched. A failed write of an existing file throws TargetWriteError; of a new file,
// Error "Cannot create file <path>" or "Stream write error". The page on disk is replaced only
// by a complete, flushed copy, so a failed write never leaves it cut short.
QByteArray applyHead(const QString &path, TargetKind kind, const QByteArray &headText);

} // namespace tovrell
