// SPDX-License-Identifier: GPL-3.0-or-later
// A page checked for UTF-8 in parts side by side: whatever character a cut falls in, the answer
// is that of one check of the whole, and a page that changed size since it was measured is
// still read whole.
#include "encoding/Utf8Text.h"

#include <QTest>
#include <stdexcept>

using namespace tovrell;

class TestUtf8Text : public QObject
{
    Q_OBJECT

private slots:
    void cutsFallAnywhere_data();
    void cutsFallAnywhere();
    void sizeOutOfDate();
    void readFailureIsNotUtf8();
    void throwOnAnyPartReachesTheCaller();
};

void TestUtf8Text::cutsFallAnywhere_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("two-byte letters") << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2") << true;
    QTest::newRow("three-byte characters")
        << QByteArray("\xE2\x82\xAC\xE2\x80\x94\xE2\x82\xAC") << true;
    QTest::newRow("four-byte characters") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << true;
    QTest::newRow("ASCII only") << QByteArray("plain text") << false;
    QTest::newRow("one letter among ASCII") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("Windows-1251 letters") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << false;
    QTest::newRow("four continuation bytes") << QByteArray("\xF0\x9F\x98\x80\x80") << false;
    QTest::newRow("a lead byte cut short") << QByteArray("\xE2\x82 \xE2\x82\xAC") << false;
    QTest::newRow("a stray continuation byte") << QByteArray("ab\x80 cd") << false;
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80\xC3\xA9") << false;
}

// The text stands at every place around the cuts, padded with ASCII before and after.
void TestUtf8Text::cutsFallAnywhere()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);

    for (const int parts : {1, 2, 3, 4, 7}) {
        for (int shift = 0; shift <= 24; ++shift) {
            const QByteArray page = QByteArray(shift, 'a') + text + QByteArray(24 - shift, 'z');
            QVERIFY2(isUtf8Text(readerOf(page), page.size(), parts) == utf8,
                     qPrintable(QStringLiteral("%1 parts, text at %2").arg(parts).arg(shift)));
        }
    }
}

// The file shrank or grew between taking its size and reading it.
void TestUtf8Text::sizeOutOfDate()
{
    const QByteArray letters = QByteArray("\xD0\x9F\xD1\x80").repeated(64);
    const QByteArray grownBad = letters + "\xFF";
    QVERIFY(isUtf8Text(readerOf(letters), letters.size() * 3, 4));
    QVERIFY(!isUtf8Text(readerOf(grownBad), letters.size(), 4));
    QVERIFY(!isUtf8Text(readerOf(letters + "\xD0"), letters.size(), 2));
}

void TestUtf8Text::readFailureIsNotUtf8()
{
    const QByteArray letters = QByteArray("\xD0\x9F\xD1\x80").repeated(64);
    const ReadAt failsHalfway = [&letters](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
        if (offset >= letters.size() / 2)
            return -1;
        return readerOf(letters)(offset, buffer, qMin(capacity, letters.size() / 2 - offset));
    };
    for (const int parts : {1, 2, 4})
        QVERIFY(!isUtf8Text(failsHalfway, letters.size(), parts));
}

// What a read throws on a helper thread is thrown again to the caller, after every thread ended.
void TestUtf8Text::throwOnAnyPartReachesTheCaller()
{
    const QByteArray letters = QByteArray("\xD0\x9F\xD1\x80").repeated(64);
    for (const qint64 throwingAt : {qint64(0), letters.size() / 2, letters.size() - 4}) {
        const ReadAt throwing = [&letters, throwingAt](qint64 offset, char *buffer,
                                                       qint64 capacity) -> qint64 {
            if (offset <= throwingAt && throwingAt < offset + capacity && capacity > 4)
                throw std::runtime_error("unreadable");
            return readerOf(letters)(offset, buffer, capacity);
        };
        bool thrown = false;
        try {
            isUtf8Text(throwing, letters.size(), 4);
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QVERIFY2(thrown, qPrintable(QString::number(throwingAt)));
    }
}

QTEST_GUILESS_MAIN(TestUtf8Text)
#include "tst_utf8text.moc"
