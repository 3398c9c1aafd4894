// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a page's head: never a crash, every kept part is the page's own bytes, each place's
// parts stand in the page's order, the outcome does not depend on the pieces the page is read
// in, and a size limit inside the page changes what is kept, never where the head ends.
#include "FuzzInput.h"
#include "MemoryReader.h"
#include "page/ExistingHead.h"

#include <QRegularExpression>

namespace {

// The part as the page has it. One the page leaves open at its end is kept closed (a comment's
// "-->", an element's end tag): without that end it runs to the page's end.
QByteArray asInPage(const QByteArray &page, const QByteArray &part)
{
    static const QRegularExpression closer(QStringLiteral("(-->|>|</[a-z]+>)$"));
    const QRegularExpressionMatch end = closer.match(QString::fromLatin1(part));
    if (page.contains(part) || !end.hasMatch())
        return part;
    const QByteArray open = part.chopped(end.capturedLength());
    return page.endsWith(open) ? open : part;
}

// True when the parts stand in the page one after another, none overlapping the one before.
bool inPageOrder(const QByteArray &page, const QList<QByteArray> &parts)
{
    qsizetype from = 0;
    for (const QByteArray &kept : parts) {
        const QByteArray part = asInPage(page, kept);
        const qsizetype at = page.indexOf(part, from);
        if (part.isEmpty() || at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

bool sameSorting(const tovrell::ExistingHead &a, const tovrell::ExistingHead &b)
{
    return a.tooLarge == b.tooLarge && a.size == b.size && a.readToItsEnd == b.readToItsEnd &&
           a.checksum == b.checksum && a.emptyTitleFirst == b.emptyTitleFirst &&
           a.inFrontOfHtml == b.inFrontOfHtml && a.htmlAttributes == b.htmlAttributes &&
           a.inFrontOfHead == b.inFrontOfHead && a.headAttributes == b.headAttributes &&
           a.bases == b.bases && a.kept == b.kept && a.afterHead == b.afterHead &&
           a.openAtEnd == b.openAtEnd && a.answers.title == b.answers.title;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const tovrell::ExistingHead head =
        tovrell::readExistingHead(readerInPieces(input.page, input.pieceSize));
    const tovrell::ExistingHead whole = tovrell::readExistingHead(tovrell::readerOf(input.page));
    FUZZ_CHECK(sameSorting(head, whole));
    const QByteArray front = input.page.left(head.size);
    for (const QList<QByteArray> *parts : {&head.inFrontOfHtml, &head.inFrontOfHead, &head.bases,
                                           &head.kept, &head.afterHead, &head.openAtEnd})
        FUZZ_CHECK(inPageOrder(front, *parts));

    const qint64 limit = input.pieceSize;
    const tovrell::ExistingHead limited = tovrell::readExistingHead(
        tovrell::readerOf(input.page), tovrell::HeadReading::ToItsEnd, limit);
    FUZZ_CHECK(limited.readToItsEnd && limited.size == whole.size &&
               limited.checksum == whole.checksum);
    FUZZ_CHECK(limited.tooLarge == (whole.tooLarge || whole.size > limit));
    return 0;
}
