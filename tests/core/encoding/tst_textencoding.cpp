// SPDX-License-Identifier: GPL-3.0-or-later
// Text in a page's encoding: Windows-1251 (the program's own), the other single-byte
// encodings, UTF-8, the multi-byte ones, and the labels that name them.
#include "TestMain.h"
#include "encoding/EncodingLabels.h"
#include "encoding/TextEncoding.h"

#include <QTest>

using tovrell::TextEncoding;

namespace {

// A code point above U+FFFF becomes a surrogate pair of two QChars, so the emoji rows really hand
// the encoder a pair and not a single unit.
QString fromUcs4(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QByteArray cp1251Bytes(const QString &text)
{
    return TextEncoding::windows1251().encode(text);
}

QString cp1251Text(const QByteArray &bytes)
{
    return TextEncoding::windows1251().decode(bytes);
}

} // namespace

// Qt Test runs each private slot as one test, and a slot whose name ends in _data fills the table
// of rows that its partner slot of the same name reads with QFETCH, once per row.
class TestTextEncoding : public QObject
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
    void otherEncodings_data();
    void otherEncodings();
    void charactersOfMultiByteText();
    void labels_data();
    void labels();
};

// A character Windows-1251 has is written as its one byte. Any other character is written as a
// decimal character reference of its code point, for example &#10003; for U+2713. A whole
// surrogate pair gives one reference to the full code point, 128512 for U+1F600. An unpaired
// surrogate gives &#65533;, the value of U+FFFD, wherever it stands.
void TestTextEncoding::toCp1251_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("latin") << QStringLiteral("Hello, World & <b>")
                           << QByteArray("Hello, World & <b>");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("cyrillic") << QStringLiteral("Привет, мир")
                              << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    QTest::newRow("yo") << QStringLiteral("Ёё") << QByteArray("\xA8\xB8");
    QTest::newRow("quotes") << QStringLiteral("«»“”„‘’")
                            << QByteArray("\xAB\xBB\x93\x94\x84\x91\x92");
    QTest::newRow("currency sign, numero, euro, nbsp")
        << QStringLiteral("¤№€\u00A0") << QByteArray("\xA4\xB9\x88\xA0");
    QTest::newRow("check mark") << QStringLiteral("\u2713") << QByteArray("&#10003;");
    QTest::newRow("emoji is one reference") << fromUcs4(U'\U0001F600') << QByteArray("&#128512;");
    QTest::newRow("han") << QStringLiteral("中文") << QByteArray("&#20013;&#25991;");
    QTest::newRow("zero width joiner") << QStringLiteral("a\u200Db") << QByteArray("a&#8205;b");
    // A real U+001A is written as byte 0x1A, even directly beside a character that turns into a
    // reference, as the next row checks.
    QTest::newRow("genuine U+001A") << QStringLiteral("a\u001Ab")
                                    << QByteArray("a\x1A"
                                                  "b");
    QTest::newRow("U+001A next to a missing character")
        << QStringLiteral("\u001A\u2713\u001A") << QByteArray("\x1A&#10003;\x1A");
    // Text that switches between encodable runs and references several times must keep every run
    // in its place: "Да", ✓, "нет", the emoji and "№1" alternate here.
    QTest::newRow("mixed runs") << (QStringLiteral("Да \u2713 нет ") + fromUcs4(U'\U0001F600') +
                                    QStringLiteral(" №1"))
                                << QByteArray("\xC4\xE0 &#10003; \xED\xE5\xF2 &#128512; \xB9"
                                              "1");
    QTest::newRow("missing characters side by side")
        << QStringLiteral("\u2713\u2713") << QByteArray("&#10003;&#10003;");
    // The surrogate is cut off at the end of the text, so the encoder must not read past the last
    // QChar looking for its partner.
    QTest::newRow("half a surrogate pair at the end")
        << (QStringLiteral("ab") + QChar(0xD83D)) << QByteArray("ab&#65533;");
    QTest::newRow("lone low surrogate inside")
        << (QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("б"))
        << QByteArray("a&#65533;\xE1");
    QTest::newRow("high surrogate before a letter")
        << (QString(QChar(0xD83D)) + QStringLiteral("a")) << QByteArray("&#65533;a");
}

void TestTextEncoding::toCp1251()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1251Bytes(text), bytes);
}

// Decoding keeps 0x1A as U+001A. The byte 0x98, which has no letter in Windows-1251, decodes to
// U+0098 and not to a replacement character, so no two bytes decode to the same text.
void TestTextEncoding::fromCp1251_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("latin") << QByteArray("<HEAD>\r\n") << QStringLiteral("<HEAD>\r\n");
    QTest::newRow("cyrillic") << QByteArray("\xC0\xE1\xE2\xFF") << QStringLiteral("Абвя");
    QTest::newRow("euro, numero, nbsp") << QByteArray("\x88\xB9\xA0") << QStringLiteral("€№\u00A0");
    QTest::newRow("byte 0x1A") << QByteArray("\x1A") << QStringLiteral("\u001A");
    QTest::newRow("undefined byte") << QByteArray("a\x98"
                                                  "b")
                                    << QStringLiteral("a\u0098b");
}

void TestTextEncoding::fromCp1251()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(cp1251Text(bytes), text);
}

// All 256 byte values must each decode to exactly one QChar and encode back to the same byte. The
// last check repeats this on one 256-byte buffer, so that decoding and encoding many bytes at once
// must agree with doing one byte at a time.
void TestTextEncoding::everyByteRoundTrips()
{
    QByteArray allBytes;
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        const QString text = cp1251Text(one);
        QCOMPARE(text.size(), 1);
        QCOMPARE(cp1251Bytes(text), one);
        allBytes += one;
    }
    QCOMPARE(cp1251Bytes(cp1251Text(allBytes)), allBytes);
}

// The undefined byte is shown as the character it is written from, so a text typed with it,
// shown back and written again keeps it as that one byte.
void TestTextEncoding::undefinedByteRoundTrips()
{
    // U+0098 is the character that byte 0x98 decodes to in the fromCp1251 rows.
    const QString typed = QStringLiteral("a\u0098b");
    const QByteArray written = cp1251Bytes(typed);
    QCOMPARE(written, QByteArray("a\x98"
                                 "b"));
    const QString shown = cp1251Text(written);
    QCOMPARE(shown, typed);
    QCOMPARE(cp1251Bytes(shown), written);
}

// A missing character far into a long text: the bytes before it must come out whole.
void TestTextEncoding::longTextWithOneMissingCharacter()
{
    // The line is 45 characters, each one byte in Windows-1251. Twenty thousand copies therefore
    // put 900,000 bytes before the check mark, and the expected output is 900,053 bytes: those
    // bytes, the eight-byte reference, then one more line.
    const QString line = QStringLiteral("Съешь же ещё этих мягких французских булок.\r\n");
    const QByteArray lineBytes = cp1251Bytes(line);
    QString text;
    QByteArray expected;
    for (int i = 0; i < 20000; ++i) {
        text += line;
        expected += lineBytes;
    }
    text += QChar(0x2713) + line;
    expected += "&#10003;" + lineBytes;
    QCOMPARE(cp1251Bytes(text), expected);
}

// Each encoding writes what it holds as its own bytes and the rest as references, and reads its
// own bytes back as the same text.
void TestTextEncoding::otherEncodings_data()
{
    // The name serves both to look the encoding up and as the value that encoding.name() must
    // return, so every row uses the lowercase form the encoding reports for itself.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("KOI8-R Cyrillic") << QByteArray("koi8-r") << QStringLiteral("Привет, мир")
                                     << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2");
    QTest::newRow("KOI8-R lacks e acute")
        << QByteArray("koi8-r") << QStringLiteral("Café") << QByteArray("Caf&#233;");
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QStringLiteral("Café déjà vu €")
                                  << QByteArray("Caf\xE9 d\xE9j\xE0 vu \x80");
    QTest::newRow("windows-1252 lacks Cyrillic")
        << QByteArray("windows-1252") << QStringLiteral("Да") << QByteArray("&#1044;&#1072;");
    QTest::newRow("ISO-8859-2") << QByteArray("iso-8859-2") << QStringLiteral("Łódź")
                                << QByteArray("\xA3\xF3"
                                              "d\xBC");
    QTest::newRow("IBM866") << QByteArray("ibm866") << QStringLiteral("Ёж")
                            << QByteArray("\xF0\xA6");
    QTest::newRow("UTF-8") << QByteArray("utf-8") << QStringLiteral("Да ✓")
                           << QByteArray("\xD0\x94\xD0\xB0 \xE2\x9C\x93");
    QTest::newRow("Shift_JIS") << QByteArray("shift_jis") << QStringLiteral("日本 Да ✓")
                               << QByteArray("\x93\xFA\x96\x7B \x84\x44\x84\x70 &#10003;");
    QTest::newRow("GBK") << QByteArray("gbk") << QStringLiteral("中文")
                         << QByteArray("\xD6\xD0\xCE\xC4");
    // Qt has no converter for it: ASCII as it is, everything else as references.
    QTest::newRow("ISO-8859-16 without a converter")
        << QByteArray("iso-8859-16") << QStringLiteral("Ață") << QByteArray("A&#539;&#259;");
}

void TestTextEncoding::otherEncodings()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const TextEncoding encoding = TextEncoding::named(name);
    QCOMPARE(encoding.name(), name);
    QCOMPARE(encoding.encode(text), bytes);
    // Rows whose bytes hold references are not decoded back, because those bytes are not the
    // encoding's own form of the original characters.
    if (!bytes.contains("&#"))
        QCOMPARE(encoding.decode(bytes), text);
}

// In a multi-byte encoding a character's bytes are found by reading, so a place in the page's
// bytes and a place in its text map onto each other at character starts.
void TestTextEncoding::charactersOfMultiByteText()
{
    const TextEncoding shiftJis = TextEncoding::named("shift_jis");
    // Six bytes: "a", the two two-byte Shift_JIS characters that the otherEncodings row writes for
    // "日本", then "b". Bytes 0, 1, 3 and 5 start characters, and those characters sit at text
    // indexes 0 to 3.
    const QByteArray bytes = "a\x93\xFA\x96\x7B"
                             "b";
    QList<std::pair<qsizetype, qsizetype>> characters;
    // The callback receives one byte length and one text length for each character in order, and
    // the list collects them for comparison.
    shiftJis.codec().walkCharacters(bytes, [&](qsizetype byteLength, qsizetype textLength) {
        characters.append({byteLength, textLength});
        return true;
    });
    const QList<std::pair<qsizetype, qsizetype>> expected = {{1, 1}, {2, 1}, {2, 1}, {1, 1}};
    QCOMPARE(characters, expected);
    // Byte 4 falls inside the character that spans bytes 3 and 4, so the answer is that
    // character's text index, 2, and not an index between two characters.
    QCOMPARE(shiftJis.codec().textIndexOf(bytes, 4), 2); // the second byte of the third character
    // Text index 3 is "b", which starts at byte 5 after one one-byte and two two-byte characters.
    QCOMPARE(shiftJis.codec().byteIndexOf(bytes, 3), 5);
}

// Case does not matter and surrounding whitespace is ignored, but a space inside a label makes it
// unknown. Several labels fold onto one name, such as Latin1 and ISO-8859-1 onto windows-1252, and
// some labels map to "replacement".
void TestTextEncoding::labels_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("name"); // empty: browsers do not know the label

    QTest::newRow("utf-8") << QByteArray("utf-8") << QByteArray("utf-8");
    QTest::newRow("UTF8 in capitals") << QByteArray("UTF8") << QByteArray("utf-8");
    QTest::newRow("spaces around") << QByteArray(" \t koi8-r\n") << QByteArray("koi8-r");
    QTest::newRow("latin1 is windows-1252") << QByteArray("Latin1") << QByteArray("windows-1252");
    QTest::newRow("iso-8859-1 is windows-1252")
        << QByteArray("ISO-8859-1") << QByteArray("windows-1252");
    QTest::newRow("cp1251") << QByteArray("cp1251") << QByteArray("windows-1251");
    QTest::newRow("sjis") << QByteArray("sjis") << QByteArray("shift_jis");
    QTest::newRow("utf-16") << QByteArray("utf-16") << QByteArray("utf-16le");
    QTest::newRow("iso-2022-kr is replacement")
        << QByteArray("iso-2022-kr") << QByteArray("replacement");
    QTest::newRow("unknown") << QByteArray("klingon") << QByteArray();
    QTest::newRow("space inside") << QByteArray("utf -8") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTextEncoding::labels()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, name);
    // value_or turns "no encoding for this label" into an empty array, which is what the empty
    // name column stands for, including the row whose label is itself empty.
    QCOMPARE(tovrell::encodingNameForLabel(label).value_or(QByteArray()), name);
}

TEST_MAIN(TestTextEncoding, None)
#include "tst_textencoding.moc"
