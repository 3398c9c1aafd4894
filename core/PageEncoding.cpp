#include "PageEncoding.h"

#include "CharsetDeclaration.h"
#include "Cp1251Text.h"
#include "PieceStream.h"
#include "PosixFile.h"
#include "UniqueFd.h"

#include <cstring>
#include <fcntl.h>

namespace tovrell {

namespace {

// A META tag longer than this is not a charset declaration and is not carried across pieces.
constexpr qsizetype MaxTagSize = 64 * 1024;

bool startsWithIgnoringCase(const char *p, const char *end, QByteArrayView word)
{
    return end - p >= word.size() &&
           QByteArrayView(p, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

const char *find(const char *from, const char *end, char byte)
{
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

// The first '<' or '>' in [from, end), or `end`: a tag's text ends at either.
const char *findTagEnd(const char *from, const char *end)
{
    for (; from < end; ++from) {
        if (*from == '<' || *from == '>')
            return from;
    }
    return end;
}

bool endsTagName(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

} // namespace

WideEncodingError::WideEncodingError()
    : Error(QString::fromUtf8("Файл записан в кодировке UTF-16 или UTF-32. Мастер работает "
                              "только с 8-битными файлами."))
{
}

bool startsWithWideByteOrderMark(QByteArrayView start)
{
    return start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF") ||
           start.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
}

void PageEncodingDetector::feed(const char *data, qsizetype size)
{
    if (m_decided || size == 0)
        return;
    if (!m_startKnown) {
        // The byte order marks are at most four bytes; hold the first bytes until they are in.
        const qsizetype taken = qMin<qsizetype>(4 - m_start.size(), size);
        m_start.append(data, taken);
        data += taken;
        size -= taken;
        if (m_start.size() < 4)
            return;
        m_startKnown = true;
        if (startsWithWideByteOrderMark(m_start))
            throw WideEncodingError();
        if (m_start.startsWith(Utf8ByteOrderMark)) {
            decide(PageEncoding::Utf8, true);
            return;
        }
        feedText(m_start.constData(), m_start.size());
    }
    feedText(data, size);
}

void PageEncodingDetector::feedText(const char *data, qsizetype size)
{
    if (m_decided)
        return;
    m_utf8.feed(data, size);
    if (m_beforeBody) {
        if (m_unfinishedTag.isEmpty()) {
            const char *const rest = scanTags(data, data + size);
            m_unfinishedTag = QByteArray(rest, data + size - rest);
        } else {
            m_unfinishedTag.append(data, size);
            const char *const begin = m_unfinishedTag.constData();
            const char *const rest = scanTags(begin, begin + m_unfinishedTag.size());
            m_unfinishedTag = QByteArray(rest, begin + m_unfinishedTag.size() - rest);
        }
        if (m_unfinishedTag.size() > MaxTagSize)
            m_unfinishedTag.clear();
    }
    // Past the first <body nothing can declare a charset; bytes that are not UTF-8 settle it.
    if (!m_decided && !m_beforeBody && !m_utf8.isValidSoFar())
        decide(PageEncoding::Windows1251);
}

const char *PageEncodingDetector::scanTags(const char *begin, const char *end)
{
    for (const char *p = find(begin, end, '<'); p < end && !m_decided; p = find(p, end, '<')) {
        if (end - p < 6)
            return p; // too short yet to tell "<body" or "<meta" and what follows
        if (startsWithIgnoringCase(p + 1, end, "body")) {
            m_beforeBody = false;
            return end;
        }
        if (!startsWithIgnoringCase(p + 1, end, "meta") || !endsTagName(p[5])) {
            ++p;
            continue;
        }
        const char *const tagEnd = findTagEnd(p + 1, end);
        if (tagEnd == end)
            return p;
        if (*tagEnd == '>') {
            if (const auto charset = declaredCharset(QByteArrayView(p, tagEnd + 1 - p)))
                decide(isUtf8CharsetName(*charset) ? PageEncoding::Utf8
                                                   : PageEncoding::Windows1251);
            p = tagEnd + 1;
        } else {
            p = tagEnd; // an unclosed tag ends where the next one starts
        }
    }
    return end;
}

void PageEncodingDetector::decide(PageEncoding encoding, bool byteOrderMark)
{
    m_decided = PageCharset{encoding, byteOrderMark};
    m_unfinishedTag.clear();
}

PageCharset PageEncodingDetector::result() const
{
    if (m_decided)
        return *m_decided;
    if (!m_startKnown) {
        // A page shorter than four bytes: its first bytes are all there is.
        if (startsWithWideByteOrderMark(m_start))
            throw WideEncodingError();
        if (m_start.startsWith(Utf8ByteOrderMark))
            return {PageEncoding::Utf8, true};
        Utf8Validator utf8;
        utf8.feed(m_start.constData(), m_start.size());
        return {utf8.isValidAtEnd() && utf8.sawNonAscii() ? PageEncoding::Utf8
                                                          : PageEncoding::Windows1251};
    }
    return {m_utf8.isValidAtEnd() && m_utf8.sawNonAscii() ? PageEncoding::Utf8
                                                          : PageEncoding::Windows1251};
}

// A page that is not a regular file, or cannot be opened, is read as having no bytes: writing
// it reports the failure. A pipe put in the page's place does not block the reading.
PageCharset detectPageCharset(const QString &path)
{
    const UniqueFd fd(posix::openRegular(path, O_RDONLY, posix::Links::Follow));
    PageEncodingDetector detector;
    if (!fd.isOpen())
        return detector.result();
    const ReadAt read = readerAt(fd.get());
    QByteArray piece(DefaultPieceSize, Qt::Uninitialized);
    for (qint64 offset = 0, got; !detector.isDecided() &&
                                 (got = readUpTo(read, offset, piece.data(), DefaultPieceSize)) > 0;
         offset += got)
        detector.feed(piece.constData(), got);
    return detector.result();
}

bool isWidePage(const QString &path)
{
    const UniqueFd fd(posix::openRegular(path, O_RDONLY, posix::Links::Follow));
    if (!fd.isOpen())
        return false;
    char start[4];
    return startsWithWideByteOrderMark(
        QByteArrayView(start, readUpTo(readerAt(fd.get()), 0, start, sizeof start)));
}

QByteArray encodeForPage(const QString &text, PageEncoding encoding)
{
    return encoding == PageEncoding::Utf8 ? text.toUtf8() : toCp1251(text);
}

} // namespace tovrell
