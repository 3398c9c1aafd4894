// SPDX-License-Identifier: GPL-3.0-or-later
// An undo session's file as the next start reads it: only whole lines count, so a line cut off
// at the end changes nothing; every ticket read names a plain file in the folder, once; and a
// "gone" line for each ticket leaves none.
#include "FuzzInput.h"
#include "safewrite/UndoSessionFile.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto tickets = tovrell::readUndoSession(bytes);
    const QByteArray whole = bytes.left(bytes.lastIndexOf('\n') + 1);
    const auto wholeTickets = tovrell::readUndoSession(whole);
    FUZZ_CHECK(tickets.has_value() == wholeTickets.has_value());
    if (!tickets)
        return 0;
    QByteArray allGone = whole;
    QSet<QByteArray> stems;
    for (qsizetype at = 0; at < tickets->size(); ++at) {
        const QByteArray &stem = (*tickets)[at].stem;
        FUZZ_CHECK(stem == (*wholeTickets)[at].stem);
        FUZZ_CHECK(!stem.isEmpty() && !stem.contains('/') && stem != "." && stem != "..");
        FUZZ_CHECK(!stems.contains(stem));
        stems.insert(stem);
        allGone += "gone " + stem.toHex() + '\n';
    }
    const auto none = tovrell::readUndoSession(allGone);
    FUZZ_CHECK(none.has_value() && none->isEmpty());
    return 0;
}
