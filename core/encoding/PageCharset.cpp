// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/PageCharset.h"

#include "encoding/CharsetPrescan.h"
#include "encoding/Utf8Text.h"
#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tovrell {

namespace {

// A page that is not a regular file, or cannot be opened, reads as having no bytes.
template <typename Result>
Result readPage(const QString &path, Result (*decide)(const ReadAt &, qint64 size))
{
    const UniqueFd fd(posix::openRegular(path, O_RDONLY, posix::Links::Follow));
    struct stat status;
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0)
        return decide([](qint64, char *, qint64) -> qint64 { return 0; }, 0);
    return decide(readerAt(fd.get()), status.st_size);
}

bool isWide(const ReadAt &read, qint64)
{
    char start[4];
    return startsWide(QByteArrayView(start, readUpTo(read, 0, start, sizeof start)));
}

} // namespace

QString wideEncodingMessage()
{
    return QString::fromUtf8("Файл записан в кодировке UTF-16 или UTF-32. Мастер работает "
                             "только с 8-битными файлами.");
}

bool startsWide(QByteArrayView start)
{
    return start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF") ||
           start.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)) ||
           start.startsWith(QByteArrayView("<\x00?\x00", 4)) ||
           start.startsWith(QByteArrayView("\x00<\x00?", 4));
}

PageCharset detectCharset(const ReadAt &read, qint64 size)
{
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(read, 0, startBytes, sizeof startBytes));
    if (startsWide(start))
        return {TextEncoding::windows1251(), false, true};
    if (start.startsWith(Utf8ByteOrderMark))
        return {TextEncoding::utf8(), true};
    if (const std::optional<QByteArray> declared = prescanForEncoding(read))
        return {TextEncoding::named(*declared), false};
    // Past the byte order mark and any declaration, only the bytes themselves tell.
    return {isUtf8Text(read, size, utf8CheckParts(size)) ? TextEncoding::utf8()
                                                         : TextEncoding::windows1251(),
            false};
}

PageCharset detectPageCharset(const QString &path)
{
    return readPage(path, &detectCharset);
}

bool isWidePage(const QString &path)
{
    return readPage(path, &isWide);
}

} // namespace tovrell
