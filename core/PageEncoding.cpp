#include "PageEncoding.h"

#include "CharsetDeclaration.h"
#include "Cp1251Text.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

// A META tag longer than this is not a charset declaration and is not carried across pieces.
constexpr qsizetype MaxTagSize = 64 * 1024;
constexpr qsizetype PieceSize = 256 * 1024;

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

// A regular file opened for reading without blocking (a pipe put in the page's place would
// wait for a writer), or -1.
int openRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to `size` bytes; fewer only at the end of the file or on an error.
qsizetype readUpTo(int fd, char *buffer, qsizetype size)
{
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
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

PageCharset detectPageCharset(const QString &path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return {};
    PageEncodingDetector detector;
    QByteArray piece(PieceSize, Qt::Uninitialized);
    try {
        for (qsizetype got;
             !detector.isDecided() && (got = readUpTo(fd, piece.data(), PieceSize)) > 0;)
            detector.feed(piece.constData(), got);
        ::close(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return detector.result();
}

bool isWidePage(const QString &path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    char start[4];
    const qsizetype got = readUpTo(fd, start, sizeof start);
    ::close(fd);
    return startsWithWideByteOrderMark(QByteArrayView(start, got));
}

QByteArray encodeForPage(const QString &text, PageEncoding encoding)
{
    return encoding == PageEncoding::Utf8 ? text.toUtf8() : toCp1251(text);
}

} // namespace tovrell
