// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageDescription.h"

#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tovrell {

PageDescription describePage(const QString &path, PageKind kind, PageExtent extent)
{
    PageDescription page;
    page.path = path;
    page.kind = kind;
    if (kind == PageKind::New)
        return page; // made empty by the wizard: nothing to read
    const UniqueFd fd(posix::openRegular(path, O_RDONLY, posix::Links::Follow));
    struct stat status;
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0)
        return page;
    page.identity = PageIdentity::of(fd.get());
    const ReadAt read = readerAt(fd.get());
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(read, 0, startBytes, sizeof startBytes));
    // The byte order mark is no part of the text the head is read from.
    const qint64 markSize = start.startsWith(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0;
    page.head = readExistingHead([&read, markSize](qint64 offset, char *buffer, qint64 capacity) {
        return read(offset + markSize, buffer, capacity);
    });
    // Read as far as its head, a page shows its encoding by its start, by its head or by the
    // bytes of its head.
    page.charset = detectCharset(
        read, {page.head.declaredEncoding,
               extent == PageExtent::Whole ? -1 : markSize + qMin(page.head.size, MaxHeadSize),
               status.st_size});
    return page;
}

} // namespace tovrell
