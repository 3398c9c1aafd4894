// SPDX-License-Identifier: GPL-3.0-or-later
// A page checked for UTF-8 in parts side by side: whatever character a cut falls in, the answer
// is that of one check of the whole, and a page that changed size since it was measured is
// still read whole.
#include "MemoryReader.h"
#include "TestMain.h"
#include "encoding/TextEncoding.h"
#include "encoding/Utf8Text.h"

#include <QTest>
#include <stdexcept>

using namespace tovrell;

namespace {

// Real Russian sentences, "ё" among them: in KOI8-R a letter before it forms a UTF-8 character.
const QString Russian = QString::fromUtf8(
    "Мастер пишет заголовок страницы: название, описание, ключевые слова и указания для "
    "поисковых роботов. Всё это он ставит перед первым тегом body, а остальной текст страницы "
    "сохраняет без изменений. Ещё он запоминает ответы на каждом шаге, чтобы их можно было "
    "поправить, и объясняет, что делать, если файл защищён от записи.\r\n");

QByteArray inEncoding(const char *name, const QString &text)
{
    return TextEncoding::named(name).encode(text);
}

// `text` with `count` stray bytes spread evenly through it, each between two characters.
QByteArray withStrayBytes(const QByteArray &text, int count, char stray)
{
    QByteArray result = text;
    for (int index = count; index >= 1; --index) {
        qsizetype at = text.size() * index / (count + 1);
        while ((static_cast<unsigned char>(result[at]) & 0xC0) == 0x80)
            ++at;
        result.insert(at, stray);
    }
    return result;
}

} // namespace

class TestUtf8Text : public QObject
{
    Q_OBJECT

private slots:
    void cutsFallAnywhere_data();
    void cutsFallAnywhere();
    void sizeOutOfDate();
    void readFailureIsNotUtf8();
    void throwOnAnyPartReachesTheCaller();
    void mostlyUtf8_data();
    void mostlyUtf8();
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
    // Too few letters to make up for one stray byte.
    const QByteArray letters = QByteArray("\xD0\x9F\xD1\x80").repeated(16);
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

void TestUtf8Text::mostlyUtf8_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");

    const QByteArray utf8 = Russian.toUtf8();
    const QByteArray longUtf8 = utf8.repeated(8); // about 1,900 Cyrillic letters
    for (const char *name : {"windows-1251", "koi8-r"}) {
        const QByteArray russian = inEncoding(name, Russian);
        QTest::addRow("%s, a sentence", name) << russian << false;
        QTest::addRow("%s, a page of it", name) << russian.repeated(40) << false;
        QTest::addRow("%s, one word", name) << inEncoding(name, QString::fromUtf8("Всё")) << false;
        QTest::addRow("%s, pasted into a UTF-8 page", name)
            << longUtf8 + russian + longUtf8 << false;
    }
    QTest::newRow("UTF-8, all well-formed") << longUtf8 << true;
    QTest::newRow("UTF-8, one stray byte") << withStrayBytes(longUtf8, 1, '\xA0') << true;
    QTest::newRow("UTF-8, one stray byte at the very start") << '\xAB' + longUtf8 << true;
    QTest::newRow("UTF-8, one character cut in two")
        << longUtf8.left(1001) + longUtf8.mid(1002) << true;
    QTest::newRow("UTF-8, one lead byte at the end") << longUtf8 + '\xD0' << true;
    QTest::newRow("UTF-8, as many stray bytes as allowed")
        << withStrayBytes(longUtf8.repeated(2), int(MostMalformedInUtf8), '\xFF') << true;
    QTest::newRow("UTF-8, one stray byte too many")
        << withStrayBytes(longUtf8.repeated(2), int(MostMalformedInUtf8) + 1, '\xFF') << false;
    QTest::newRow("UTF-8, too few characters for its stray byte")
        << withStrayBytes(utf8.left(120), 1, '\xA0') << false;
    QTest::newRow("ASCII, one stray byte") << QByteArray(5000, 'a') + '\xE9' << false;
}

// A page in UTF-8 with a few stray bytes stays UTF-8; Russian text in an 8-bit encoding never
// passes for it, however it is cut into parts.
void TestUtf8Text::mostlyUtf8()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);

    for (const int parts : {1, 2, 3, 4})
        QVERIFY2(isUtf8Text(readerInPieces(text, 777), text.size(), parts) == utf8,
                 qPrintable(QStringLiteral("%1 parts").arg(parts)));
}

TEST_MAIN(TestUtf8Text, Core)
#include "tst_utf8text.moc"
