// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryReader.h"
#include "MergeCases.h"
#include "TestMain.h"
#include "head/PageMerge.h"
#include "page/ExistingHead.h"

#include <QRandomGenerator>
#include <QTest>
#include <cerrno>

using namespace tovrell;
using mergecases::Head;
using mergecases::referenceMerge;

namespace {

WritePiece appenderTo(QByteArray &out)
{
    // The returned function holds a reference to `out`, so `out` must outlive it. It appends each
    // piece and reports every write as a success.
    return [&out](const char *data, qint64 size) {
        out.append(data, size);
        return true;
    };
}

// Where Done's reading of the page, a piece at a time, ends its head.
qint64 cutOf(const QByteArray &page, qint64 pieceSize)
{
    // The cut is found with the same piece size the merge then reads with. A head-end search that
    // goes wrong at piece borders therefore shows up as a wrong merged page.
    return readExistingHead(readerInPieces(page, pieceSize)).size;
}

// The whole streamed path: find the cut, then call `writeMerged` with the new head, that cut and a
// reader in pieces. The same size is passed as the merge's own piece size.
QByteArray streamedMerge(const QByteArray &head, const QByteArray &page, qint64 pieceSize)
{
    QByteArray out;
    if (!writeMerged(head, cutOf(page, pieceSize), readerInPieces(page, pieceSize), appenderTo(out),
                     pieceSize))
        return "<failed>";
    return out;
}

} // namespace

class TestStreamedMerge : public QObject
{
    Q_OBJECT

private slots:
    void mergeAtEveryPieceSize_data();
    void mergeAtEveryPieceSize();
    void bodyTagAcrossPieces_data();
    void bodyTagAcrossPieces();
    void lineBreakAcrossPieces_data();
    void lineBreakAcrossPieces();
    void randomPagesMatchReference_data();
    void randomPagesMatchReference();
    void neverAsksForMoreThanAPiece();
    void readFailureStopsTheMerge();
    void writeFailureStopsTheMerge();
};

void TestStreamedMerge::mergeAtEveryPieceSize_data()
{
    // The rows, each an existing page, a head and the expected page, come from mergecases and are
    // shared with the reference merge.
    mergecases::addRows();
}

void TestStreamedMerge::mergeAtEveryPieceSize()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);

    // The reference is checked against the expectation first, so a failure in the loop points at
    // the streamed merge rather than at the row. Sizes run from a single byte up to the size the
    // program reads with.
    QCOMPARE(referenceMerge(head, existing), expected);
    for (const qint64 pieceSize : {1, 2, 3, 5, 7, 64, 4096, int(DefaultPieceSize)})
        QCOMPARE(streamedMerge(head, existing, pieceSize), expected);
}

// The tag stands at every place relative to a piece's end, behind near misses that must not
// be taken for it (end tags that start like it, "<body" in a comment or a title).
void TestStreamedMerge::bodyTagAcrossPieces_data()
{
    QTest::addColumn<qint64>("pieceSize");
    QTest::addColumn<QByteArray>("before");

    // Sizes are small, several shorter than the tag itself, so "<BoDy a>" is split at every
    // offset.
    for (const qint64 pieceSize : {1, 2, 4, 5, 6, 9, 16}) {
        QTest::addRow("pieces of %lld, white space before", pieceSize)
            << pieceSize << QByteArray(" ");
        QTest::addRow("pieces of %lld, near misses before", pieceSize)
            << pieceSize << QByteArray("</bod></b></bodx><!--<body>--><title><body></title>");
    }
}

void TestStreamedMerge::bodyTagAcrossPieces()
{
    QFETCH(qint64, pieceSize);
    QFETCH(QByteArray, before);

    // Shifting one byte at a time over two pieces and a bit puts the tag's start at each offset
    // within a piece. The expected page replaces everything before the first body tag with Head.
    // The LF after the tag becomes CR LF, and the second <body> stays as text.
    for (int shift = 0; shift <= 2 * pieceSize + 5; ++shift) {
        const QByteArray page = QByteArray(shift, ' ') + before + "\n<BoDy a>\n<body>x";
        const QByteArray expected = Head + "<BoDy a>\r\n<body>x";
        QCOMPARE(referenceMerge(Head, page), expected);
        // The message gives the tag's offset: the leading spaces, the near misses and the LF
        // before it.
        QVERIFY2(streamedMerge(Head, page, pieceSize) == expected,
                 qPrintable(QStringLiteral("tag at %1").arg(shift + before.size() + 1)));
    }
}

void TestStreamedMerge::lineBreakAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("breaks");

    // Each sequence appears twice in a page, with a "b" between. The last row repeats the bytes of
    // the lone CR under another name.
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("lone CR") << QByteArray("\r");
    QTest::newRow("lone LF") << QByteArray("\n");
    QTest::newRow("LF CR") << QByteArray("\n\r");
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n");
    QTest::newRow("CR LF LF") << QByteArray("\r\n\n");
    QTest::newRow("CR at the very end") << QByteArray("\r");
}

void TestStreamedMerge::lineBreakAcrossPieces()
{
    QFETCH(QByteArray, breaks);

    // Two pages per place: one goes on after the breaks and one ends on them. A CR held at a
    // piece's end is thus seen both with the byte after it and with the end of the page. The
    // reference merge, not a fixed string, is the expected result.
    const auto check = [&breaks](qint64 pieceSize, int shift) {
        const QByteArray page = "<body>" + QByteArray(shift, 'a') + breaks + "b" + breaks;
        const QByteArray ending = "<body>" + QByteArray(shift, 'a') + breaks;
        for (const QByteArray &text : {page, ending}) {
            QVERIFY2(
                streamedMerge(Head, text, pieceSize) == referenceMerge(Head, text),
                qPrintable(
                    QStringLiteral("pieces of %1, break at %2").arg(pieceSize).arg(shift + 6)));
        }
    };
    // For each size, the break moves one byte at a time across two whole pieces and two more
    // bytes.
    for (const qint64 pieceSize : {1, 2, 3, 4, 7}) {
        for (int shift = 0; shift <= 2 * pieceSize + 2; ++shift)
            check(pieceSize, shift);
    }
    // Breaks across the border of the pieces the program reads.
    for (int shift = int(DefaultPieceSize) - 10; shift <= int(DefaultPieceSize); ++shift)
        check(DefaultPieceSize, shift);
}

// Random pages against the plainest merge. Short pages in tiny pieces meet every case at a
// piece's end; long LF text with a rare CR, in pieces of dozens to hundreds of bytes, goes
// through the quick LF conversion, with lines of every length and breaks at every place in
// its 16-byte steps; pieces of very short lines have more breaks than the room kept for the
// CRs, and are written out in parts.
void TestStreamedMerge::randomPagesMatchReference_data()
{
    // A page is up to longestPage-1 parts drawn at random, possibly none. Its piece size is drawn
    // from smallestPiece to largestPiece inclusive, once per round.
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addColumn<int>("longestPage");
    QTest::addColumn<int>("smallestPiece");
    QTest::addColumn<int>("largestPiece");
    QTest::addColumn<int>("rounds");

    // The NUL part is given a length of 1 explicitly; built from the literal alone, it would stop
    // at the NUL and be empty.
    QTest::newRow("every kind of break, tiny pieces")
        << QList<QByteArray>{"\r",     "\n",   "\r\n",
                             "<",      "<b",   "<BODY",
                             "<bOdY>", "text", QByteArray("\0", 1)}
        << 60 << 1 << 12 << 300;
    // Thirty copies of each LF part against one each of CR, CR LF and <body>. Most pages are
    // therefore long runs of LF lines with a rare CR and a rare body tag.
    QList<QByteArray> lfText{"\r", "\r\n", "<body>"};
    for (int i = 0; i < 30; ++i)
        lfText << "\n"
               << "\n\n"
               << "line of text"
               << "x";
    QTest::newRow("LF text, long pieces") << lfText << 400 << 32 << 700 << 300;
    // Every part here is at most three bytes and half are bare LFs. With pages of up to 120000
    // parts, eight rounds are enough.
    QTest::newRow("LF text, lines shorter than 16 bytes")
        << QList<QByteArray>{"\n", "\n", "ab\n", "x"} << 120000 << 20000 << 70000 << 8;
}

void TestStreamedMerge::randomPagesMatchReference()
{
    QFETCH(QList<QByteArray>, parts);
    QFETCH(int, longestPage);
    QFETCH(int, smallestPiece);
    QFETCH(int, largestPiece);
    QFETCH(int, rounds);

    // A fixed seed brings a failing page back on every run. Its bytes are printed percent-encoded,
    // with its piece size.
    QRandomGenerator random(77);
    for (int round = 0; round < rounds; ++round) {
        QByteArray page;
        const int length = random.bounded(longestPage);
        for (int part = 0; part < length; ++part)
            page += parts[random.bounded(int(parts.size()))];
        const qint64 pieceSize = random.bounded(smallestPiece, largestPiece + 1);
        QVERIFY2(streamedMerge(Head, page, pieceSize) == referenceMerge(Head, page),
                 qPrintable(QStringLiteral("page %1, pieces of %2")
                                .arg(QString::fromLatin1(page.toPercentEncoding()),
                                     QString::number(pieceSize))));
    }
}

void TestStreamedMerge::neverAsksForMoreThanAPiece()
{
    // Five hundred thousand bytes of body, far more than one piece.
    const QByteArray page = "<head></head>\n<body>" + QByteArray("line\n").repeated(100000);
    qint64 largestAsked = 0;
    QByteArray out;
    // The reader could hand out up to `DefaultPieceSize` bytes. The merge is given 4096, and the
    // test expects the largest request to be exactly 4096, so it asks for a full piece but never
    // more.
    QVERIFY(writeMerged(Head, cutOf(page, 4096),
                        readerInPieces(page, DefaultPieceSize, &largestAsked), appenderTo(out),
                        4096));
    QCOMPARE(largestAsked, qint64(4096));
    QCOMPARE(out, referenceMerge(Head, page));
}

void TestStreamedMerge::readFailureStopsTheMerge()
{
    // The head and body tags take 19 bytes. The failure therefore comes at the first read, inside
    // the head, just after <body> and deep in the body.
    const QByteArray page = "<head></head><body>" + QByteArray(100, 'x');
    for (const qint64 failAt : {0, 10, 30, 80}) {
        // Reads at or past `failAt` fail with EIO. Earlier ones are served from the page. The cut
        // is still found with a reader that does not fail.
        const ReadAt failing = [&page, failAt](qint64 offset, char *buffer, qint64 capacity) {
            if (offset >= failAt) {
                errno = EIO;
                return qint64(-1);
            }
            return readerOf(page)(offset, buffer, capacity);
        };
        QByteArray out;
        // The merge must report failure and leave errno as the reader set it.
        QVERIFY(!writeMerged(Head, cutOf(page, 16), failing, appenderTo(out), 16));
        QCOMPARE(errno, EIO);
    }
}

void TestStreamedMerge::writeFailureStopsTheMerge()
{
    // A cut of 0 leaves no old head to drop, so the first write is of the new head.
    const QByteArray page = "<body>" + QByteArray(1000, 'x');
    int writes = 0;
    const WritePiece failing = [&writes](const char *, qint64) {
        ++writes;
        errno = ENOSPC;
        return false;
    };
    // The first write already fails.
    QVERIFY(!writeMerged(Head, 0, readerOf(page), failing, 16));
    // The merge must stop at that first failed write and not try to write the rest.
    QCOMPARE(writes, 1);
}

TEST_MAIN(TestStreamedMerge, Core)
#include "tst_pagemerge.moc"
