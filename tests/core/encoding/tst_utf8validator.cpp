// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 check against a plain decoder of code points: every rule at every place in a block
// of the vector check and across the ends of blocks and pieces, and random text of every kind.
#include "TestMain.h"
#include "encoding/Utf8Validator.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <iterator>

using namespace tovrell;

namespace {

// Decodes each character and checks its code point: the rules as the standard words them.
bool decodesAsUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = [&bytes](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
        const unsigned lead = byte(i);
        int length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
        }
        const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < shortest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
            codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

bool sawNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
}

// The check of `bytes` fed in pieces of `pieceSize`.
Utf8Validator validatorOf(QByteArrayView bytes, qsizetype pieceSize)
{
    Utf8Validator validator;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        validator.feed(bytes.constData() + at, qMin(pieceSize, bytes.size() - at));
    return validator;
}

} // namespace

class TestUtf8Validator : public QObject
{
    Q_OBJECT

private slots:
    void everyRuleAtEveryPlace_data();
    void everyRuleAtEveryPlace();
    void randomTextAgreesWithTheDecoder();
    void forgivingCounts_data();
    void forgivingCounts();
};

void TestUtf8Validator::everyRuleAtEveryPlace_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("valid");

    QTest::newRow("Cyrillic") << QByteArray("\xD0\x9F\xD1\x80") << true;
    QTest::newRow("euro sign") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("first after the surrogates") << QByteArray("\xEE\x80\x80") << true;
    QTest::newRow("smallest three-byte") << QByteArray("\xE0\xA0\x80") << true;
    QTest::newRow("smallest four-byte") << QByteArray("\xF0\x90\x80\x80") << true;
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("stray continuation") << QByteArray("\x80") << false;
    QTest::newRow("two-byte cut short") << QByteArray("\xD0") << false;
    QTest::newRow("two-byte then ASCII") << QByteArray("\xD0" "A") << false;
    QTest::newRow("three-byte cut short") << QByteArray("\xE2\x82") << false;
    QTest::newRow("four-byte cut short") << QByteArray("\xF0\x9F\x98") << false;
    QTest::newRow("one continuation too many") << QByteArray("\xD0\x9F\x80") << false;
    QTest::newRow("overlong two-byte C0") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong two-byte C1") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong four-byte") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("lead F5") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("byte FF") << QByteArray("\xFF") << false;
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80") << false;
}

// The sequence at each place of a stretch long enough for several vector blocks, among ASCII
// or among Cyrillic, the whole fed at once or in pieces that cut through characters.
void TestUtf8Validator::everyRuleAtEveryPlace()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, valid);

    const QByteArray fillers[] = {QByteArray(200, 'a'), QByteArray("\xD0\xB6").repeated(100)};
    for (const QByteArray &filler : fillers) {
        for (qsizetype at = 0; at <= 100; at += 2) {
            const QByteArray text = filler.left(at) + sequence + filler.mid(at);
            for (const qsizetype pieceSize : {qsizetype(1), qsizetype(7), qsizetype(33), text.size()}) {
                const Utf8Validator validator = validatorOf(text, pieceSize);
                QVERIFY2(validator.isValidAtEnd() == valid,
                         qPrintable(QStringLiteral("at %1 in pieces of %2").arg(at).arg(pieceSize)));
                QVERIFY(!valid || validator.sawNonAscii());
            }
        }
        // Last in the text, where a cut-off character is only seen at the end.
        const QByteArray last = filler + sequence;
        QCOMPARE(validatorOf(last, last.size()).isValidAtEnd(), valid);
        QCOMPARE(validatorOf(last, 32).isValidAtEnd(), valid);
    }
}

void TestUtf8Validator::randomTextAgreesWithTheDecoder()
{
    // Characters of every length, and bytes that are often wrong where they land.
    const QByteArray pieces[] = {
        "a", "<p class=\"x\">", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF",
        "\xF4\x8F\xBF\xBF", "\x80", "\xBF", "\xC2", "\xE0", "\xED", "\xF0", "\xF4", "\xC0", "\xFF",
        "\xE0\xA0", "\xF0\x90"};
    QRandomGenerator random(20261214);
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        const int count = random.bounded(1, 120);
        // Mostly well-formed text with now and then one wrong piece, so that the errors come
        // late in long stretches too.
        const bool wellFormedOnly = random.bounded(2) == 0;
        for (int i = 0; i < count; ++i) {
            const int kinds = wellFormedOnly || random.bounded(20) != 0 ? 7 : int(std::size(pieces));
            text += pieces[random.bounded(kinds)];
        }
        const bool expected = decodesAsUtf8(text);
        valid += expected;
        const qsizetype pieceSize = random.bounded(1, int(text.size()) + 1);
        const Utf8Validator validator = validatorOf(text, pieceSize);
        QVERIFY2(validator.isValidAtEnd() == expected, text.toHex(' ').constData());
        if (expected)
            QCOMPARE(validator.sawNonAscii(), sawNonAscii(text));
    }
    // Both outcomes came up often enough to mean something.
    QVERIFY(valid > 5000 && valid < 15000);
}

void TestUtf8Validator::forgivingCounts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("malformed");
    QTest::addColumn<qint64>("multiByte");

    const QByteArray letters =
        QByteArray("\xD0\x9F\xD1\x80\xE2\x82\xAC\xF0\x9F\x98\x80 ab").repeated(40);
    QTest::newRow("well-formed") << letters << qint64(0) << qint64(160);
    QTest::newRow("a stray continuation byte")
        << letters + '\x80' + letters << qint64(1) << qint64(320);
    QTest::newRow("a byte no character starts with")
        << '\xFF' + letters << qint64(1) << qint64(160);
    QTest::newRow("a character broken off by ASCII")
        << letters + "\xE2\x82" + "a" + letters << qint64(1) << qint64(320);
    QTest::newRow("a character broken off by a lead byte")
        << letters + "\xD0" + "\xD0\x9F" << qint64(1) << qint64(161);
    QTest::newRow("a character open at the end")
        << letters + "\xF0\x9F" << qint64(1) << qint64(160);
    QTest::newRow("Windows-1251 word")
        << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << qint64(6) << qint64(0);
}

// A forgiving check counts what a strict one stops at, the same whatever the pieces it is fed in.
void TestUtf8Validator::forgivingCounts()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, malformed);
    QFETCH(qint64, multiByte);

    for (const qsizetype pieceSize :
         {qsizetype(1), qsizetype(3), qsizetype(64), qsizetype(1000), text.size()}) {
        Utf8Validator validator(Utf8Validator::Mode::Forgiving);
        for (qsizetype at = 0; at < text.size(); at += pieceSize)
            validator.feed(text.constData() + at, qMin(pieceSize, text.size() - at));
        QCOMPARE(validator.malformedAtEnd(), malformed);
        QCOMPARE(validator.multiByteCharacters(), multiByte);
        QCOMPARE(validator.isValidAtEnd(), malformed == 0);
    }
}

TEST_MAIN(TestUtf8Validator, None)
#include "tst_utf8validator.moc"
