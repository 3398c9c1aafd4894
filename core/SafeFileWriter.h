#pragma once

#include <QByteArray>
#include <QString>

namespace tovrell {

// Replaces a file's content so that a write that breaks off (full disk, crash, power loss)
// never leaves it cut short: the new content goes to a temporary file in the same folder,
// which replaces the file only once every byte is written and flushed to the disk.
// The file keeps its permissions and, where the program may, its owner and group; a
// symbolic link is written through to the file it points to. A read-only file is refused.
// Where the folder refuses a temporary file but the file itself can be written, the file
// is written in place, and its original bytes are put back if that write fails.
class SafeFileWriter
{
public:
    enum class Outcome
    {
        Written,
        Refused,  // the file is read-only, or cannot be created; it is untouched
        BrokeOff, // the write failed; the file still holds its original bytes
    };

    explicit SafeFileWriter(const QString &path);

    // A fault for tests: hand the file at most this many bytes of the new content and then
    // report the write as broken off, exactly as a write cut short by a full disk.
    void setBreakOffAfter(qint64 byteCount) { m_breakOffAfter = byteCount; }

    Outcome write(const QByteArray &content);

private:
    Outcome writeInPlace(const QByteArray &content);
    qint64 bytesToHand(const QByteArray &content) const;

    QString m_path;
    qint64 m_breakOffAfter = -1;
};

} // namespace tovrell
