// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageIdentity.h"

#include "safewrite/Checksum.h"

#include <ctime>

namespace tovrell {

// Seconds times 10^9 plus the nanosecond part, e.g. 2 s and 5 ns give 2000000005, the unit that
// nowNs uses too.
qint64 modifiedNsOf(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

qint64 nowNs()
{
    // CLOCK_REALTIME is the clock file modification times follow, so a value from here compares
    // directly with modifiedNsOf.
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::optional<PageIdentity> PageIdentity::of(int fd)
{
    struct stat status;
    // A descriptor that cannot be examined gives no identity, not a partial one.
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return of(status, readerAt(fd));
}

std::optional<PageIdentity> PageIdentity::of(const struct stat &status, const ReadAt &read)
{
    // Only the first CheckedPrefix bytes (64 KiB) are checksummed; a failed read gives no
    // identity.
    const std::optional<quint64> checksum = checksumOf(read, CheckedPrefix);
    if (!checksum)
        return std::nullopt;
    PageIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedNs = modifiedNsOf(status);
    identity.prefixChecksum = *checksum;
    return identity;
}

bool PageIdentity::matches(const struct stat &status, const ReadAt &read) const
{
    // The cheap comparisons first: most changes show there without reading a byte.
    if (status.st_dev != device || status.st_ino != inode || status.st_size != size ||
        modifiedNsOf(status) != modifiedNs)
        return false;
    // Reached only when every cheap field agrees; rebuilding the identity reads the head, and the
    // full comparison then settles it on the checksum.
    const std::optional<PageIdentity> now = of(status, read);
    return now && *now == *this;
}

bool PageIdentity::operator==(const PageIdentity &other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && prefixChecksum == other.prefixChecksum;
}

} // namespace tovrell
