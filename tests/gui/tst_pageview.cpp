// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only page view: what it shows and copies, how it wraps and scrolls, and that it
// reads only around what is on screen.
#include "TestMain.h"
#include "pageview/PageSource.h"
#include "pageview/PageView.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <memory>

using namespace tovrell::gui;

using tovrell::TextEncoding;

namespace {

// A page in memory that counts the bytes read from it.
class CountingDevice : public QBuffer
{
public:
    // The counter belongs to the caller and must outlive the device; the tests pass their
    // m_bytesRead member, which init resets to zero.
    explicit CountingDevice(const QByteArray &bytes, qint64 *bytesRead) : m_bytesRead(bytesRead)
    {
        setData(bytes);
        // Opened unbuffered so QIODevice keeps no read-ahead buffer of its own: each read the view
        // asks for reaches readData and is counted at its own size.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    // Only bytes actually delivered are added. A negative result adds nothing because qMax clamps
    // it to zero, and it is still passed back to the caller.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 read = QBuffer::readData(data, maxSize);
        *m_bytesRead += qMax(qint64(0), read);
        return read;
    }

private:
    // Not owned: it points at the counter given to the constructor.
    qint64 *m_bytesRead;
};

// Windows-1251 "Привет, мир" and its text.
const QByteArray HelloCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
// The expected text of HelloCp1251. Rows below pair the two, so the bytes and this text must
// change together.
const QString HelloText = QStringLiteral("Привет, мир");

// Words of a long line: wrap points every few characters.
QByteArray longLine(qint64 size)
{
    // Written in place: a line of 32 MiB is millions of words, and the tests are not optimised.
    constexpr int LongestWord = 16; // "word2147483647 " and its terminating zero
    // The buffer gets LongestWord spare bytes because the last word may run past size. For size
    // 20, "word0 word1 word2 " fills 18 bytes, then "word3 " and its zero go into bytes 18 to 24,
    // and truncation leaves "word0 word1 word2 wo".
    QByteArray line(size + LongestWord, Qt::Uninitialized);
    char *end = line.data();
    for (int word = 0; end < line.data() + size; ++word)
        end += std::snprintf(end, LongestWord, "word%d ", word);
    // The line is exactly size bytes long and may end partway through a word.
    line.truncate(size);
    return line;
}

} // namespace

// Each test gets a fresh, shown and focused PageView from init, and cleanup destroys it.
class TestPageView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesWholePage_data();
    void copiesWholePage();
    void paintsLinesInTheirRows();
    void longLineWraps();
    void scrollingReachesEnd_data();
    void scrollingReachesEnd();
    void keysSelect_data();
    void keysSelect();
    void mouseSelects();
    void characterAcrossReadPiece_data();
    void characterAcrossReadPiece();
    void segmentsTileThePage_data();
    void segmentsTileThePage();
    void readsOnlyAroundScreen_data();
    void readsOnlyAroundScreen();
    void clearShowsNothing();
    void largeCopyLeavesTheWindowAnswering();
    void copyGivesWayToLaterOnes();

private:
    void showPage(const QByteArray &bytes,
                  const TextEncoding &encoding = TextEncoding::windows1251());
    QString copyAll();
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1);
    void turnWheel(int angle);
    int visibleLines() const;
    bool rowShowsText(const QImage &screen, int row) const;
    QPoint rowPoint(int row, int x) const;

    std::unique_ptr<PageView> m_view;
    // Bytes read through CountingDevice since the last init. readsOnlyAroundScreen compares it
    // with the page size.
    qint64 m_bytesRead = 0;
};

void TestPageView::init()
{
    m_view = std::make_unique<PageView>();
    // The font and view size are fixed because rowPoint, visibleLines and the 535-pixel width
    // check in longLineWraps all depend on them.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    m_view->setFont(font);
    m_view->resize(535, 200);
    m_view->show();
    // Waits until the window is exposed, so that painting and grabbing give real pixels.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Key clicks go to the focused view.
    m_view->setFocus();
    m_bytesRead = 0;
}

void TestPageView::cleanup()
{
    m_view.reset();
}

void TestPageView::showPage(const QByteArray &bytes, const TextEncoding &encoding)
{
    // The view takes ownership of a new device counting into m_bytesRead. The repaint makes it lay
    // out and paint at once, before grabs or clicks.
    m_view->setPage(std::make_unique<CountingDevice>(bytes, &m_bytesRead), encoding);
    m_view->viewport()->repaint();
}

QString TestPageView::copyAll()
{
    // Cleared first so that text left by an earlier copy cannot pass the comparison.
    QApplication::clipboard()->clear();
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    // QTRY_VERIFY returns from its function on failure, and copyAll returns a QString, so the
    // macro is wrapped in a lambda returning void. On failure the test is marked failed and
    // copyAll still returns.
    [this] { QTRY_VERIFY(!m_view->isCopying()); }();
    return QApplication::clipboard()->text();
}

void TestPageView::press(Qt::Key key, Qt::KeyboardModifiers modifiers, int times)
{
    // The same key and modifiers, sent `times` times.
    for (int i = 0; i < times; ++i)
        QTest::keyClick(m_view.get(), key, modifiers);
}

void TestPageView::turnWheel(int angle)
{
    const QPointF point(100, 100);
    // Only the vertical angle delta is set, with no pixel delta. In Qt, 120 is one wheel notch and
    // negative values scroll down.
    QWheelEvent wheel(point, m_view->viewport()->mapToGlobal(point), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &wheel);
}

int TestPageView::visibleLines() const
{
    // Counts whole rows below a 4-pixel offset, dropping a partly shown row. With a viewport 190
    // high and spacing 15, (190 - 4) / 15 = 12.4, so 12.
    return int((m_view->viewport()->height() - 4) / QFontMetricsF(m_view->font()).lineSpacing());
}

// True when the middle of row `row` of the screen holds dark pixels.
bool TestPageView::rowShowsText(const QImage &screen, int row) const
{
    // Scans five pixel lines centred on the row's middle, across the full width. Any pixel with
    // gray below 100 counts as text.
    const QPoint middle = rowPoint(row, 0);
    for (int y = middle.y() - 2; y <= middle.y() + 2; ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (qGray(screen.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

// A point in the middle of row `row` of the screen (0 the top).
QPoint TestPageView::rowPoint(int row, int x) const
{
    const qreal lineHeight = QFontMetricsF(m_view->font()).lineSpacing();
    // The middle of row `row` is 4 + (row + 0.5) × spacing, truncated. With spacing 15, row 2
    // gives 4 + 37.5 = 41.5, so y is 41.
    return QPoint(x, int(4 + (row + 0.5) * lineHeight));
}

void TestPageView::copiesWholePage_data()
{
    // Each row has the page bytes, an encoding name passed to TextEncoding::named, and the exact
    // expected text. CR LF, lone CR and a missing final break must all come through unchanged.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");

    const QByteArray cp1251 = "windows-1251";
    const QByteArray utf8 = "utf-8";
    QTest::newRow("CR LF, Cyrillic") << "<p>" + HelloCp1251 + "</p>\r\n<br>\r\n"
                                     << cp1251 << "<p>" + HelloText + "</p>\r\n<br>\r\n";
    QTest::newRow("LF, no final break")
        << QByteArray("one\n\ntwo") << cp1251 << QStringLiteral("one\n\ntwo");
    QTest::newRow("lone CR kept") << QByteArray("a\rb\r\n") << cp1251 << QStringLiteral("a\rb\r\n");
    // Byte 0x98, which the code page leaves undefined, reads as the program reads it elsewhere.
    QTest::newRow("byte 0x98") << QByteArray("a\x98z") << cp1251
                               << TextEncoding::windows1251().decode("a\x98z");
    QTest::newRow("UTF-8") << HelloText.toUtf8() + " \xF0\x9F\x98\x80\r\n"
                           << utf8 << HelloText + QStringLiteral(" 😀\r\n");
    // Each invalid sequence becomes one U+FFFD: the lead byte cut short by '(' gives one, and each
    // stray 0x80 gives one.
    QTest::newRow("UTF-8, invalid bytes one replacement each")
        << QByteArray("a\xC3(\x80\x80z") << utf8 << QStringLiteral("a\uFFFD(\uFFFD\uFFFDz");
    QTest::newRow("KOI8-R") << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4\r\n") << QByteArray("koi8-r")
                            << QStringLiteral("Привет\r\n");
    QTest::newRow("Shift_JIS, two-byte characters")
        << QByteArray("a\x93\xFA\x96\x7B\x8C\xEA\r\nb") << QByteArray("shift_jis")
        << QStringLiteral("a日本語\r\nb");
}

void TestPageView::copiesWholePage()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);

    showPage(page, TextEncoding::named(encoding));

    QCOMPARE(copyAll(), text);
    // After Ctrl+A, selectedText must also hold the whole page.
    QCOMPARE(m_view->selectedText(), text);
}

void TestPageView::paintsLinesInTheirRows()
{
    // Expected rows: text, the empty line, the Cyrillic line, then nothing in rows 3 and 4 after
    // the final CR LF.
    showPage("first\r\n\r\n" + HelloCp1251 + "\r\n");

    const QImage screen = m_view->viewport()->grab().toImage();
    const QList<bool> expected = {true, false, true, false, false};
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(rowShowsText(screen, row), expected[row]);
}

// The first line on screen is as wide as the view, not the page's whole first line.
void TestPageView::longLineWraps()
{
    // A 200 KB line is far wider than the view, so it must wrap into many rows.
    const QByteArray line = longLine(200 * 1024);
    showPage(line + "\r\nnext\r\n");

    // A click near the right edge of row 0 followed by Shift+Home selects exactly the first visual
    // row.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, rowPoint(0, 520));
    press(Qt::Key_Home, Qt::ShiftModifier);
    const QString firstRow = m_view->selectedText();
    // The bounds are loose because the count depends on the font's metrics. The whole line would
    // be 200 K characters.
    QVERIFY2(firstRow.size() > 40 && firstRow.size() < 120, qPrintable(firstRow));
    QVERIFY(QString::fromLatin1(line).startsWith(firstRow));
    // Trimmed so that the space the row wraps at is not measured.
    QVERIFY(QFontMetricsF(m_view->font()).horizontalAdvance(firstRow.trimmed()) < 535);

    // Down from the first row goes to the second row, still inside the long line.
    press(Qt::Key_Home);
    press(Qt::Key_Down, Qt::ShiftModifier);
    // Down from the start of row 0 lands at the start of row 1. The selection therefore is
    // firstRow plus the space the row wraps at, which the click at x 520 left out.
    QCOMPARE(m_view->selectedText(), firstRow + QLatin1Char(' '));
}

void TestPageView::scrollingReachesEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+End") << "key";
    QTest::newRow("scroll bar to its end") << "bar";
    QTest::newRow("PageDown until it stops") << "pages";
    QTest::newRow("wheel until it stops") << "wheel";
    QTest::newRow("touchpad in thirds of a wheel step") << "touchpad";
}

void TestPageView::scrollingReachesEnd()
{
    QFETCH(QString, how);

    // Jumping with a key or the bar costs the same for any length, so those get a 3 MiB line.
    // Stepping gets 20000 bytes so the loop of at most 2000 steps can reach the end.
    const QByteArray page =
        "<p>\r\n" + longLine(how == "key" || how == "bar" ? 3 << 20 : 20000) + " THE END\r\n</p>";
    showPage(page);
    QScrollBar *bar = m_view->verticalScrollBar();
    // Precondition: the page is taller than the view, or nothing would scroll.
    QVERIFY(bar->maximum() > 0);

    if (how == "key") {
        press(Qt::Key_End, Qt::ControlModifier);
    } else if (how == "bar") {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // The guard stops a scroll that stalls short of the maximum. The QCOMPARE after the loop
        // then fails.
        for (int guard = 0; guard < 2000 && bar->value() < bar->maximum(); ++guard) {
            if (how == "pages")
                press(Qt::Key_PageDown);
            else
                turnWheel(how == "wheel" ? -120 : -40);
        }
    }
    QCOMPARE(bar->value(), bar->maximum());
    // Every row on screen shows text: the end of the long line, then the last line.
    const QImage screen = m_view->viewport()->grab().toImage();
    // No blank rows at the end: the view stops scrolling with its last row full.
    for (int row = 0; row < visibleLines(); ++row)
        QVERIFY2(rowShowsText(screen, row), qPrintable(QString::number(row)));

    // The last two rows on screen are the end of the long line and the page's last line.
    const int lastRow = visibleLines() - 1;
    // A click at the end of the last row, then a Shift+click at the start of the row above,
    // selects just those two rows.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, rowPoint(lastRow, 520));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      rowPoint(lastRow - 1, 5));
    const QString shown = m_view->selectedText();
    QVERIFY2(shown.endsWith(QLatin1String(" THE END\r\n</p>")), qPrintable(shown));
    // Under 200 characters, so the selection holds only the bottom rows, not the 3 MiB line.
    QVERIFY(shown.size() < 200);
}

void TestPageView::keysSelect_data()
{
    // Keys are flattened into pairs. keysSelect reads them two at a time, so the list length must
    // be even.
    QTest::addColumn<QList<int>>("keys"); // key, modifiers, key, modifiers, ...
    QTest::addColumn<QString>("selected");

    const int shift = int(Qt::ShiftModifier);
    const int control = int(Qt::ControlModifier);
    QTest::newRow("Shift+Right over Cyrillic")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_Right, shift, Qt::Key_Right, shift} << "Пр";
    // From the start of the page, one Shift+Down takes the first line and its CR LF.
    QTest::newRow("Shift+Down takes CR LF whole")
        << QList<int>{Qt::Key_Down, shift} << "line one\r\n";
    QTest::newRow("Shift+End on a line")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_End, shift} << HelloText;
    // Two Downs reach the start of "last". The first Shift+Left crosses CR LF as one step, and the
    // second takes the Cyrillic line's last character.
    QTest::newRow("Shift+Left back over a line break")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_Down, 0, Qt::Key_Left, shift, Qt::Key_Left, shift}
        << "р\r\n";
    QTest::newRow("Shift+Ctrl+End from the second line")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_End, shift | control} << HelloText + "\r\nlast";
    QTest::newRow("selection dropped by a plain move")
        << QList<int>{Qt::Key_End, shift, Qt::Key_Left, 0} << "";
}

void TestPageView::keysSelect()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, selected);

    showPage("line one\r\n" + HelloCp1251 + "\r\nlast");
    for (qsizetype i = 0; i < keys.size(); i += 2)
        press(Qt::Key(keys[i]), Qt::KeyboardModifiers(keys[i + 1]));
    QCOMPARE(m_view->selectedText(), selected);

    // The clipboard is cleared, and Ctrl+C without Ctrl+A copies only the current selection. That
    // is nothing in the last row.
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), selected);
}

void TestPageView::mouseSelects()
{
    showPage("first\r\n" + HelloCp1251 + "\r\nthird\r\n");

    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowPoint(0, 2));
    // Built by hand so the move carries the left button as held, which a drag needs.
    QMouseEvent move(QEvent::MouseMove, rowPoint(1, 520),
                     m_view->viewport()->mapToGlobal(rowPoint(1, 520)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &move);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowPoint(1, 520));

    // The drag covers the first line, its break and all of the second line, but not the second
    // line's break.
    QCOMPARE(m_view->selectedText(), "first\r\n" + HelloText);
}

// A character whose bytes lie on both sides of a place where the page is cut into pieces,
// for laying out (every 8 KB of a line) or for copying (every 64 KB).
void TestPageView::characterAcrossReadPiece_data()
{
    QTest::addColumn<QByteArray>("character");
    QTest::addColumn<qint64>("at");

    const QByteArray euro = "\xE2\x82\xAC";
    const QByteArray smile = "\xF0\x9F\x98\x80";
    // Traced: the euro sign at 8191 takes bytes 8191 to 8193, one before the 8192 cut. The smile
    // at 65534 has two bytes on each side of 64 KB, and at 131071 the euro has one byte before 128
    // KB.
    QTest::newRow("3 bytes from 8191") << euro << qint64(8191);
    QTest::newRow("3 bytes from 8190") << euro << qint64(8190);
    QTest::newRow("4 bytes from 8189") << smile << qint64(8189);
    QTest::newRow("4 bytes from 8191") << smile << qint64(8191);
    QTest::newRow("4 bytes from 64 KB - 2") << smile << qint64((1 << 16) - 2);
    QTest::newRow("3 bytes from 128 KB - 1") << euro << qint64((1 << 17) - 1);
}

void TestPageView::characterAcrossReadPiece()
{
    QFETCH(QByteArray, character);
    QFETCH(qint64, at);

    // The whole page is a single line: `at` letters, the character, 100 b's, then LF.
    const QByteArray page = QByteArray(at, 'a') + character + QByteArray(100, 'b') + "\n";
    showPage(page, TextEncoding::utf8());

    QCOMPARE(copyAll(), QString::fromUtf8(page));
    // Ctrl+End goes past the final LF, and Left steps back over it. The 101 Shift+Lefts then take
    // the 100 b's and the character as one step each, and one more takes an 'a'.
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Left);
    press(Qt::Key_Left, Qt::ShiftModifier, 101);
    QCOMPARE(m_view->selectedText(), QString::fromUtf8(character + QByteArray(100, 'b')));
    press(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(m_view->selectedText(), QString::fromUtf8("a" + character + QByteArray(100, 'b')));
}

// Pages whose line breaks and multi-byte characters fall on and around the places where long
// lines are cut.
void TestPageView::segmentsTileThePage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("encoding");

    // Five segments plus 7 bytes, so the last segment is a short remainder.
    const qint64 size = 5 * PageSource::SegmentSize + 7;
    const QList<QByteArray> pieces = {"\r\n", "\n",       "\r",           "a",
                                      " ",    "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                      "\x80", "\xFF"};
    // A fixed seed keeps the random rows the same on every run.
    QRandomGenerator random(8);
    for (int round = 0; round < 6; ++round) {
        QByteArray page;
        while (page.size() < size) {
            // Mostly letters, so that some lines are longer than a segment.
            const qsizetype piece = random.bounded(100) < 90 ? 3 : random.bounded(pieces.size());
            page += pieces[piece];
        }
        QTest::addRow("random %d", round) << page << QByteArray("utf-8");
    }
    QByteArray breaksAtCuts(size, 'a');
    for (qint64 place = PageSource::SegmentSize; place < size; place += PageSource::SegmentSize)
        breaksAtCuts.replace(place - 1 + (place / PageSource::SegmentSize) % 3, 2, "\r\n");
    QTest::newRow("CR LF around each cut") << breaksAtCuts << QByteArray("windows-1251");
    // Every byte is a UTF-8 continuation byte, so no character starts anywhere.
    QByteArray continuation(size, '\x80');
    QTest::newRow("only continuation bytes") << continuation << QByteArray("utf-8");
}

void TestPageView::segmentsTileThePage()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, encoding);

    // PageSource is tested on its own, without a view.
    PageSource source(std::make_unique<CountingDevice>(page, &m_bytesRead),
                      TextEncoding::named(encoding));
    qint64 start = 0;
    QString text; // decoded a segment at a time: no character is split between two
    while (start < page.size()) {
        const PageSegment segment = source.segmentAt(start);
        text += TextEncoding::named(encoding).decode(segment.bytes);
        QCOMPARE(segment.start, start);
        QVERIFY(segment.end > start);
        // A segment may pass its cut by at most 3 bytes, enough to finish a character of up to 4
        // bytes.
        QVERIFY(segment.end - start <= PageSource::SegmentSize + 3);
        QCOMPARE(segment.bytes, page.mid(start, segment.end - start));
        const qsizetype lineFeed = segment.bytes.indexOf('\n');
        // A line feed may only be a segment's last byte, so a segment never holds bytes from both
        // sides of one.
        QVERIFY(lineFeed < 0 || lineFeed == segment.bytes.size() - 1);
        // Any offset inside a segment must map back to that segment's start.
        for (qint64 inside = start + 1; inside < segment.end; ++inside)
            QCOMPARE(source.segmentAt(inside).start, start);
        start = segment.end;
    }
    // Decoding segment by segment must equal decoding the whole page. A character split between
    // two segments would decode differently.
    QCOMPARE(text, TextEncoding::named(encoding).decode(page));
}

void TestPageView::readsOnlyAroundScreen_data()
{
    QTest::addColumn<QByteArray>("page");

    QByteArray lines;
    // Short lines adding up to 4 MiB, since 4 << 20 is 4 MiB.
    for (int line = 0; lines.size() < 4 << 20; ++line)
        lines += "<p>" + HelloCp1251 + ' ' + QByteArray::number(line) + "</p>\r\n";
    QTest::newRow("4 MB of short lines") << lines;
    QTest::newRow("one 4 MB line") << "<html>\r\n" + longLine(4 << 20) + "\r\n</html>\r\n";
}

void TestPageView::readsOnlyAroundScreen()
{
    QFETCH(QByteArray, page);

    showPage(page);
    QScrollBar *bar = m_view->verticalScrollBar();
    // Paging, a jump to mid-page, line steps, Ctrl+End, a selecting page-up and a wheel turn. The
    // repaints force the view to read what each position shows.
    press(Qt::Key_PageDown, {}, 3);
    bar->setValue(bar->maximum() / 2);
    m_view->viewport()->repaint();
    press(Qt::Key_Down, {}, 50);
    press(Qt::Key_End, Qt::ControlModifier);
    m_view->viewport()->repaint();
    press(Qt::Key_PageUp, Qt::ShiftModifier, 3);
    turnWheel(360);
    m_view->viewport()->repaint();

    // Reads must total under a twentieth of the page, about 210 KB for 4 MiB.
    QVERIFY2(m_bytesRead < page.size() / 20, qPrintable(QString::number(m_bytesRead)));
}

void TestPageView::clearShowsNothing()
{
    showPage("text\r\n");
    m_view->clear();
    QCOMPARE(copyAll(), QString());
    // After clear there is no scroll range left.
    QCOMPARE(m_view->verticalScrollBar()->maximum(), 0);
}

// A page too large to read and decode in one turn of the event loop: the copy goes on from the
// event loop while keys act, and the clipboard gets the whole text at the end, not before.
void TestPageView::largeCopyLeavesTheWindowAnswering()
{
    const QByteArray line = "<p>" + HelloCp1251 + ", a line of the page.</p>\r\n";
    // Integer division keeps whole lines, just under 32 MiB in total.
    const QByteArray page = line.repeated((32 << 20) / line.size());
    showPage(page);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    // Right after Ctrl+C the copy is still under way and the clipboard still holds its old text.
    QVERIFY(m_view->isCopying());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    const int top = m_view->verticalScrollBar()->value();
    // Keys are still handled while the copy runs.
    press(Qt::Key_End, Qt::ControlModifier);
    QVERIFY(m_view->verticalScrollBar()->value() > top);

    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isCopying(), 60000);
    const QString copied = QApplication::clipboard()->text();
    // Windows-1251 gives one character per byte, so the lengths must match exactly.
    QCOMPARE(copied.size(), qsizetype(page.size()));
    QVERIFY(copied == TextEncoding::windows1251().decode(page));
}

// A copy started while another is under way replaces it; a page let go abandons its copy.
void TestPageView::copyGivesWayToLaterOnes()
{
    const QByteArray page = longLine(32 << 20);
    showPage(page);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(m_view->isCopying());
    // This selects "word0", the first 5 characters. Copying it while the large copy runs replaces
    // that copy.
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Right, Qt::ShiftModifier, 5);
    press(Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(!m_view->isCopying());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("word0"));
    // The wait shows that the replaced copy never later writes over the clipboard.
    QTest::qWait(50);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("word0"));

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(m_view->isCopying());
    // Clearing the view lets go of the page. Its copy stops at once, and the clipboard keeps
    // "word0".
    m_view->clear();
    QVERIFY(!m_view->isCopying());
    QTest::qWait(50);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("word0"));
}

TEST_MAIN(TestPageView, Widgets)
#include "tst_pageview.moc"
