/*
 * Checks the tovrell conversion between QString and Windows-1251 bytes with table-driven Qt tests.
 * The toCp1251 rows pair a text with its expected bytes, and the fromCp1251 rows pair bytes with
 * their expected text. The remaining slots check three things: every single byte survives a decode
 * and re-encode, the byte 0x98 keeps its identity, and one character outside the code page deep in
 * a long text leaves the bytes around it intact. As the rows show, a character the code page lacks
 * is written as a decimal HTML character reference, one per code point, and an unpaired surrogate
 * as the reference for U+FFFD.
 */
#include "Cp1251Text.h"

#include <QTest>

using tovrell::fromCp1251;
using tovrell::toCp1251;

namespace {

// Wraps QString::fromUcs4 for one code point; for a point above U+FFFF, such as U+1F600, the
// result holds two UTF-16 units, a surrogate pair.
QString fromUcs4(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

class TestCp1251Text : public QObject
{
    Q_OBJECT

private slots:
    void toCp1251_data();
    void toCp1251();
    void fromCp1251_data();
    void fromCp1251();
    void everyByteRoundTrips();
    void undefinedByteRoundTrips();
    void longTextWithOneMissingCharacter();
};

void TestCp1251Text::toCp1251_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // A null QString must give an empty byte array, not an error or a reference.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("latin") << QStringLiteral("Hello, World & <b>")
                           << QByteArray("Hello, World & <b>");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("cyrillic") << QStringLiteral("Привет, мир")
                              << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    QTest::newRow("yo") << QStringLiteral("Ёё") << QByteArray("\xA8\xB8");
    // Typographic quotes have their own bytes in the code page, so they come out as single bytes,
    // not references.
    QTest::newRow("quotes") << QStringLiteral("«»“”„‘’")
                            << QByteArray("\xAB\xBB\x93\x94\x84\x91\x92");
    QTest::newRow("currency sign, numero, euro, nbsp")
        << QStringLiteral("¤№€\u00A0") << QByteArray("\xA4\xB9\x88\xA0");
    // A character with no Windows-1251 byte becomes a decimal reference to its code point: U+2713
    // is 10003.
    QTest::newRow("check mark") << QStringLiteral("\u2713") << QByteArray("&#10003;");
    // U+1F600 is 128512; both halves of the surrogate pair together yield one reference, not two.
    QTest::newRow("emoji is one reference") << fromUcs4(U'\U0001F600') << QByteArray("&#128512;");
    QTest::newRow("han") << QStringLiteral("中文") << QByteArray("&#20013;&#25991;");
    QTest::newRow("zero width joiner") << QStringLiteral("a\u200Db") << QByteArray("a&#8205;b");
    // A real U+001A is an ordinary byte here; the literal is split because "\x1Ab" would read the
    // b as another hex digit of the escape.
    QTest::newRow("genuine U+001A") << QStringLiteral("a\u001Ab")
                                    << QByteArray("a\x1A"
                                                  "b");
    QTest::newRow("U+001A next to a missing character")
        << QStringLiteral("\u001A\u2713\u001A") << QByteArray("\x1A&#10003;\x1A");
    // Encoded runs and references alternate in one text; the final "1" is a separate literal for
    // the same hex-escape reason as above.
    QTest::newRow("mixed runs") << (QStringLiteral("Да \u2713 нет ") + fromUcs4(U'\U0001F600') +
                                    QStringLiteral(" №1"))
                                << QByteArray("\xC4\xE0 &#10003; \xED\xE5\xF2 &#128512; \xB9"
                                              "1");
    QTest::newRow("missing characters side by side")
        << QStringLiteral("\u2713\u2713") << QByteArray("&#10003;&#10003;");
    // An unpaired surrogate, whether at the end, alone in the middle or before a letter, becomes
    // &#65533;, and the characters after it are still encoded normally.
    QTest::newRow("half a surrogate pair at the end")
        << (QStringLiteral("ab") + QChar(0xD83D)) << QByteArray("ab&#65533;");
    QTest::newRow("lone low surrogate inside")
        << (QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("б"))
        << QByteArray("a&#65533;\xE1");
    QTest::newRow("high surrogate before a letter")
        << (QString(QChar(0xD83D)) + QStringLiteral("a")) << QByteArray("&#65533;a");
}

void TestCp1251Text::toCp1251()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(tovrell::toCp1251(text), bytes);
}

void TestCp1251Text::fromCp1251_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("latin") << QByteArray("<HEAD>\r\n") << QStringLiteral("<HEAD>\r\n");
    QTest::newRow("cyrillic") << QByteArray("\xC0\xE1\xE2\xFF") << QStringLiteral("Абвя");
    QTest::newRow("euro, numero, nbsp") << QByteArray("\x88\xB9\xA0") << QStringLiteral("€№\u00A0");
    QTest::newRow("byte 0x1A") << QByteArray("\x1A") << QStringLiteral("\u001A");
    // 0x98 has no character in Windows-1251; decoding maps it to U+0098, which encoding turns back
    // into 0x98.
    QTest::newRow("undefined byte") << QByteArray("a\x98"
                                                  "b")
                                    << QStringLiteral("a\u0098b");
}

void TestCp1251Text::fromCp1251()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(tovrell::fromCp1251(bytes), text);
}

// Each of the 256 bytes must decode to exactly one QChar and encode back to itself, both alone and
// within one 256-byte string, so no byte is lost or merged on a round trip.
void TestCp1251Text::everyByteRoundTrips()
{
    QByteArray allBytes;
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        const QString text = tovrell::fromCp1251(one);
        QCOMPARE(text.size(), 1);
        QCOMPARE(tovrell::toCp1251(text), one);
        allBytes += one;
    }
    QCOMPARE(tovrell::toCp1251(tovrell::fromCp1251(allBytes)), allBytes);
}

// The undefined byte is shown as the character it is written from, so a text typed with it,
// shown back and written again keeps it as that one byte.
void TestCp1251Text::undefinedByteRoundTrips()
{
    const QString typed = QStringLiteral("a\u0098b");
    const QByteArray written = tovrell::toCp1251(typed);
    QCOMPARE(written, QByteArray("a\x98"
                                 "b"));
    const QString shown = tovrell::fromCp1251(written);
    QCOMPARE(shown, typed);
    QCOMPARE(tovrell::toCp1251(shown), written);
}

// A missing character far into a long text: the bytes before it must come out whole.
void TestCp1251Text::longTextWithOneMissingCharacter()
{
    // Every character of this line, ё included, has a single byte in the code page; 45 characters
    // repeated 20000 times put 900,000 characters before the check mark.
    const QString line = QStringLiteral("Съешь же ещё этих мягких французских булок.\r\n");
    const QByteArray lineBytes = tovrell::toCp1251(line);
    QString text;
    QByteArray expected;
    for (int i = 0; i < 20000; ++i) {
        text += line;
        expected += lineBytes;
    }
    text += QChar(0x2713) + line;
    // The expected bytes are the same lines, then the reference for U+2713, then one more encoded
    // line.
    expected += "&#10003;" + lineBytes;
    QCOMPARE(tovrell::toCp1251(text), expected);
}

QTEST_APPLESS_MAIN(TestCp1251Text)
#include "tst_cp1251text.moc"
