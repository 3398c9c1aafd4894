#pragma once

#include <QByteArray>
#include <QString>

// Small file operations on the operating system's own calls, so that every failure keeps its
// error number (errno) for the message the user sees.
namespace tovrell::posix {

// Writes every byte, retrying short writes and interrupted calls.
// Returns false with errno set when the write breaks off.
bool writeFully(int fd, const char *data, qint64 size);

// True for an existing file that must not be rewritten: it has no write bit at all (which
// stops root too, as a read-only attribute would) or the system refuses to write it.
bool isReadOnly(const QString &path);

// Creates or truncates the file and writes the bytes; a read-only file is left untouched.
// Throws InOutError for the step that fails: create, write or close.
void rewriteFile(const QString &path, const QByteArray &bytes);

} // namespace tovrell::posix
