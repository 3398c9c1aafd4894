#include "TargetFile.h"

#include "Errors.h"
#include "PosixFile.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtAlgorithms>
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

// Sixteen bytes compared at once: large pages spend most of their merge time in the two
// loops below. The compiler's vector extension maps this onto the machine's SIMD registers.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 load16(const char *p)
{
    Bytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// The first CR or LF at or after `from`, or `end`.
const char *findLineBreak(const char *from, const char *end)
{
    for (; end - from >= 16; from += 16) {
        const Bytes16 bytes = load16(from);
        const Bytes16 marks = (bytes == '\r') | (bytes == '\n');
        quint64 halves[2];
        std::memcpy(halves, &marks, sizeof halves);
        for (int half = 0; half < 2; ++half) {
            if (halves[half] == 0)
                continue;
            const int bit = QSysInfo::ByteOrder == QSysInfo::LittleEndian
                                ? qCountTrailingZeroBits(halves[half])
                                : qCountLeadingZeroBits(halves[half]);
            return from + 8 * half + bit / 8;
        }
    }
    while (from < end && *from != '\r' && *from != '\n')
        ++from;
    return from;
}

// How many lone CR and lone LF the text holds: each grows by one byte when made CR LF.
// A comparison sets a lane to 0xff, so subtracting it counts one; the lanes are summed
// before 255 rounds could overflow them.
qsizetype loneBreakCount(const char *begin, const char *end)
{
    qsizetype breakBytes = 0; // every CR and every LF
    qsizetype pairs = 0;      // CR directly followed by LF
    const char *p = begin;
    while (end - p > 16) {
        Bytes16 breakLanes = {};
        Bytes16 pairLanes = {};
        for (int round = 0; round < 255 && end - p > 16; ++round, p += 16) {
            const Bytes16 here = load16(p);
            const Bytes16 cr = here == '\r';
            breakLanes -= cr | (here == '\n');
            pairLanes -= cr & (load16(p + 1) == '\n');
        }
        for (int lane = 0; lane < 16; ++lane) {
            breakBytes += breakLanes[lane];
            pairs += pairLanes[lane];
        }
    }
    for (; p < end; ++p) {
        breakBytes += *p == '\r' || *p == '\n';
        pairs += *p == '\r' && p + 1 < end && p[1] == '\n';
    }
    return breakBytes - 2 * pairs;
}

// Copies the text to `out` with every break written as CR LF; returns the end of the copy.
char *copyNormalised(const char *begin, const char *end, qsizetype loneBreaks, char *out)
{
    if (loneBreaks == 0)
        return std::copy(begin, end, out);
    for (const char *p = begin; p < end;) {
        const char *lineBreak = findLineBreak(p, end);
        out = std::copy(p, lineBreak, out);
        if (lineBreak == end)
            break;
        *out++ = '\r';
        *out++ = '\n';
        const bool pair = *lineBreak == '\r' && lineBreak + 1 < end && lineBreak[1] == '\n';
        p = lineBreak + (pair ? 2 : 1);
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
    const qsizetype loneBreaks = loneBreakCount(kept, end);

    if (loneBreaks == 0 && keptOffset >= head.size()) {
        char *data = page.data();
        std::memmove(data + head.size(), data + keptOffset, size_t(keptSize));
        std::copy(head.constBegin(), head.constEnd(), data);
        page.resize(head.size() + keptSize);
        return page;
    }
    QByteArray merged(head.size() + keptSize + loneBreaks, Qt::Uninitialized);
    char *out = std::copy(head.constBegin(), head.constEnd(), merged.data());
    copyNormalised(kept, end, loneBreaks, out);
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

    const QByteArray merged =
        mergeInto(readTarget(path, headText.size()), headText.size(), headText);
    if (SafeFileWriter(path).write(merged) != SafeFileWriter::Outcome::Written)
        throw TargetWriteError();
    return merged;
}

} // namespace tovrell
