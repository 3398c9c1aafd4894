#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace tovrell {

// How the head is written into the chosen page.
enum class TargetKind : qint32
{
    Existing = 0, // merged in front of the page's first <body
    New = 1,      // the page was just made empty; the head becomes its whole content
};

// Creates the file empty (or empties it); only a regular file is emptied.
// Throws InOutError.
void createEmptyFile(const QString &path);

// Writes `headText` into the file at `path`, as the system resolves it.
// New: the file's whole content becomes headText; returns nullptr. A failure throws Error
// "Cannot create file <path>" or "Stream write error".
// Existing: streams the page, with every CR LF, lone CR and lone LF made CR LF and cut at its
// first "<body" in any letter case (kept whole when there is none), behind headText, and
// returns the file that now holds the new content, open read-only. A page that starts with the
// UTF-8 byte order mark starts with it again; a page in UTF-16 or UTF-32 throws
// WideEncodingError and is not touched. A file that is missing or
// not a regular file throws Error "Cannot open file <path>"; a failed write throws
// TargetWriteError (OriginalKeptError when the original is left in a backup).
// The page is replaced only by a complete, synced copy, so a failed write never leaves it cut
// short.
std::unique_ptr<QFile> applyHead(const QString &path, TargetKind kind, const QByteArray &headText);

} // namespace tovrell
