// SPDX-License-Identifier: GPL-3.0-or-later
// LF text converted in place with each width of vector instructions the processor may have,
// against the plainest conversion: lines of every length, a CR that stops it, and pieces with
// more LFs than the room kept for the CRs.
#include "TestMain.h"
#include "head/LineBreaks.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tovrell;

namespace {

// A CR before every LF, up to the first CR.
QByteArray plainConversion(const QByteArray &text)
{
    QByteArray out;
    for (const char byte : text) {
        if (byte == '\r')
            break;
        if (byte == '\n')
            out += '\r';
        out += byte;
    }
    return out;
}

// Converts `text` read behind `room` bytes, writing out what is converted each time the room
// runs low, as a page is written.
QByteArray convertedInPlace(const QByteArray &text, qsizetype room, VectorWidth width)
{
    QByteArray buffer = QByteArray(room, '?') + text;
    char *const front = buffer.data();
    const char *p = front + room;
    const char *const end = p + text.size();
    QByteArray written;
    for (;;) {
        const char *const before = p;
        char *const to = convertLfInPlace(p, end, front, width);
        written.append(front, to - front);
        if (p == end || *p == '\r' || p == before)
            return written;
    }
}

} // namespace

class TestLineBreaks : public QObject
{
    Q_OBJECT

private slots:
    void inPlaceMatchesPlainConversion_data();
    void inPlaceMatchesPlainConversion();
};

void TestLineBreaks::inPlaceMatchesPlainConversion_data()
{
    QTest::addColumn<VectorWidth>("width");
    QTest::addColumn<qsizetype>("room");

    for (const auto &[name, width] :
         {std::pair{"widest", VectorWidth::Widest}, std::pair{"SSE2", VectorWidth::Sse2},
          std::pair{"none", VectorWidth::None}}) {
        QTest::addRow("%s, ample room", name) << width << qsizetype(16 * 1024);
        QTest::addRow("%s, little room", name) << width << qsizetype(100);
    }
}

void TestLineBreaks::inPlaceMatchesPlainConversion()
{
    QFETCH(VectorWidth, width);
    QFETCH(qsizetype, room);

    QRandomGenerator random(5);
    for (int round = 0; round < 400; ++round) {
        QByteArray text;
        const int lines = random.bounded(1, 200);
        const int longest = random.bounded(1, 90);
        for (int line = 0; line < lines; ++line)
            text += QByteArray(random.bounded(longest), char('a' + line % 26)) + '\n';
        if (random.bounded(4) == 0)
            text.insert(random.bounded(text.size()), '\r');
        QCOMPARE(convertedInPlace(text, room, width), plainConversion(text));
    }
}

TEST_MAIN(TestLineBreaks, Core)
#include "tst_linebreaks.moc"
