// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageDescription.h"

#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tovrell {

namespace {

// What any write to the file changes: read before and after a reading, it shows that the file
// stood still meanwhile, so that everything the reading decided is of one state of the page.
struct FileState
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    static std::optional<FileState> of(int fd)
    {
        struct stat status;
        if (::fstat(fd, &status) != 0)
            return std::nullopt;
        return FileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim,
                         status.st_ctim};
    }

    bool operator==(const FileState &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A page written to while it is read is read again, this many times at most.
constexpr int Readings = 3;

void readPage(PageDescription &page, int fd, qint64 size, PageExtent extent)
{
    page.identity = PageIdentity::of(fd);
    const ReadAt read = readerAt(fd);
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(read, 0, startBytes, sizeof startBytes));
    // The byte order mark is no part of the text the head is read from.
    const qint64 markSize = start.startsWith(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0;
    page.head = readExistingHead(readerFrom(read, markSize), extent == PageExtent::Whole
                                                                 ? HeadReading::ToItsEnd
                                                                 : HeadReading::UpToTheLimit);
    // Read as far as its head, a page shows its encoding by its start, by its head or by the
    // bytes of its head.
    page.charset = detectCharset(
        read, {page.head.declaredEncoding,
               extent == PageExtent::Whole ? -1 : markSize + qMin(page.head.size, MaxHeadSize),
               size});
}

} // namespace

PageDescription describePage(const QString &path, PageKind kind, PageExtent extent)
{
    PageDescription page;
    page.path = path;
    page.kind = kind;
    if (kind == PageKind::New)
        return page; // made empty by the wizard: nothing to read
    const UniqueFd fd(posix::openRegular(path, O_RDONLY, posix::Links::Follow));
    if (!fd.isOpen())
        return page;
    for (int reading = 0; reading < Readings; ++reading) {
        const std::optional<FileState> before = FileState::of(fd.get());
        if (!before)
            return page;
        PageDescription read = page;
        readPage(read, fd.get(), before->size, extent);
        if (FileState::of(fd.get()) == before)
            return read;
    }
    // Written to all the while: nothing it says can be trusted, and Apply writes nothing over it.
    return page;
}

} // namespace tovrell
