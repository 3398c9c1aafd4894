#include "TargetFile.h"

#include "Errors.h"
#include "PageEncoding.h"
#include "PosixFile.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

namespace tovrell {

namespace {

const char *findByte(const char *from, const char *end, char byte)
{
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

// The first "<body" in any letter case, or `end`. A line break cannot stand inside those five
// bytes, so searching the text before its line breaks are normalised finds the same place.
const char *findBodyTag(const char *begin, const char *end)
{
    static const char tail[] = "body";
    for (const char *p = findByte(begin, end, '<'); end - p >= 5; p = findByte(p + 1, end, '<')) {
        if (std::equal(p + 1, p + 5, tail, [](char a, char b) { return (a | 0x20) == b; }))
            return p;
    }
    return end;
}

// Finds the line breaks of a text in order. The next CR and the next LF are each looked up
// with memchr, which runs through long lines quickly, and only again once passed.
class LineBreaks
{
public:
    LineBreaks(const char *begin, const char *end)
        : m_end(end), m_nextCr(findByte(begin, end, '\r')), m_nextLf(findByte(begin, end, '\n'))
    {
    }

    // The first break at or after `from`, or the end of the text.
    const char *next(const char *from)
    {
        if (m_nextCr < from)
            m_nextCr = findByte(from, m_end, '\r');
        if (m_nextLf < from)
            m_nextLf = findByte(from, m_end, '\n');
        return std::min(m_nextCr, m_nextLf);
    }

    // The bytes the break at `at` takes: two for CR LF, one for a lone CR or LF.
    qsizetype length(const char *at) const
    {
        return *at == '\r' && at + 1 < m_end && at[1] == '\n' ? 2 : 1;
    }

private:
    const char *m_end;
    const char *m_nextCr;
    const char *m_nextLf;
};

// True when every line break of the text is already CR LF.
bool allBreaksAreCrLf(const char *begin, const char *end)
{
    LineBreaks breaks(begin, end);
    for (const char *at = breaks.next(begin); at != end; at = breaks.next(at + 2)) {
        if (breaks.length(at) != 2)
            return false;
    }
    return true;
}

// Copies the text to `out` with every break written as CR LF; returns the end of the copy.
char *copyNormalised(const char *begin, const char *end, char *out)
{
    LineBreaks breaks(begin, end);
    for (const char *p = begin; p < end;) {
        const char *at = breaks.next(p);
        out = std::copy(p, at, out);
        if (at == end)
            break;
        *out++ = '\r';
        *out++ = '\n';
        p = at + breaks.length(at);
    }
    return out;
}

// Reads the page into a buffer that keeps `roomInFront` bytes free before it, so the head can
// be put in front of the kept text without a second buffer.
QByteArray readTarget(const QString &path, qsizetype roomInFront)
{
    const QString cannotOpen =
        QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(cannotOpen);
    QByteArray page(roomInFront + file.size(), Qt::Uninitialized);
    const qint64 got = file.read(page.data() + roomInFront, file.size());
    if (got < 0 || file.error() != QFileDevice::NoError)
        throw Error(cannotOpen);
    page.resize(roomInFront + got);
    return page;
}

// The head followed by the kept part of the text that `page` holds from `textStart` on.
// When the kept text has no line break to change and the dropped part left room enough for
// the head, the merge happens inside `page`, so a large page is never held twice.
QByteArray mergeInto(QByteArray page, qsizetype textStart, const QByteArray &head)
{
    const char *text = page.constData() + textStart;
    const char *end = page.constEnd();
    const char *kept = findBodyTag(text, end);
    if (kept == end)
        kept = text;
    const qsizetype keptOffset = kept - page.constData();
    const qsizetype keptSize = end - kept;

    if (keptOffset >= head.size() && allBreaksAreCrLf(kept, end)) {
        // The head goes directly in front of the kept text and the dropped part is cut off
        // the front of the buffer, which moves no bytes.
        const qsizetype headStart = keptOffset - head.size();
        std::copy(head.constBegin(), head.constEnd(), page.data() + headStart);
        page.remove(0, headStart);
        return page;
    }
    // Room for the worst case, every byte a lone break; the system gives memory only to the
    // part that is written, so one pass over the text is enough.
    QByteArray merged(head.size() + 2 * keptSize, Qt::Uninitialized);
    char *out = std::copy(head.constBegin(), head.constEnd(), merged.data());
    merged.resize(copyNormalised(kept, end, out) - merged.constData());
    return merged;
}

void writeNewFile(const QString &path, const QByteArray &text)
{
    const SafeFileWriter::Outcome outcome = SafeFileWriter(path).write(text);
    if (outcome == SafeFileWriter::Outcome::Refused)
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    if (outcome == SafeFileWriter::Outcome::BrokeOff)
        throw Error(QStringLiteral("Stream write error"));
}

} // namespace

void createEmptyFile(const QString &path)
{
    posix::rewriteFile(path, QByteArray());
}

QByteArray mergeHead(const QByteArray &head, const QByteArray &existing)
{
    return mergeInto(existing, 0, head);
}

QByteArray applyHead(const QString &path, TargetKind kind, const QByteArray &headText)
{
    if (kind == TargetKind::New) {
        writeNewFile(path, headText);
        return QByteArray();
    }

    // The byte order mark is no part of the text: it stays at the front, ahead of the head.
    QByteArray page = readTarget(path, headText.size());
    const QByteArrayView start = QByteArrayView(page).sliced(headText.size());
    if (startsWithWideByteOrderMark(start.first(qMin<qsizetype>(4, start.size()))))
        throw WideEncodingError();
    const bool byteOrderMark = start.startsWith(Utf8ByteOrderMark);
    const qsizetype textStart = headText.size() + (byteOrderMark ? Utf8ByteOrderMark.size() : 0);
    QByteArray merged = mergeInto(std::move(page), textStart, headText);
    if (byteOrderMark)
        merged.prepend(Utf8ByteOrderMark);
    if (SafeFileWriter(path).write(merged) != SafeFileWriter::Outcome::Written)
        throw TargetWriteError();
    return merged;
}

} // namespace tovrell
