// SPDX-License-Identifier: GPL-3.0-or-later
// How a page's encoding is decided: its byte order mark, the charset it declares as a browser
// finds it, or its bytes.
#include "MemoryReader.h"
#include "encoding/CharsetPrescan.h"
#include "encoding/PageCharset.h"
#include "page/PageDescription.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovrell;

namespace {

// A page on disk as the wizard reads it before Done shows its head.
PageCharset charsetOf(const QString &path)
{
    return describePage(path, PageKind::Existing, PageExtent::Whole).charset;
}

} // namespace

namespace {

// "Привет" in UTF-8 and in Windows-1251.
const QByteArray HelloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const QByteArray Hello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

const QByteArray Refused = "refused";

// The encoding's name, "+mark" after it for a byte order mark, or "refused".
QByteArray outcomeOf(const QByteArray &page, qint64 pieceSize)
{
    const PageCharset charset = detectCharset(readerInPieces(page, pieceSize));
    if (charset.wide)
        return Refused;
    return charset.encoding.name() + (charset.byteOrderMark ? "+mark" : "");
}

} // namespace

class TestPageEncoding : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void detectFromFile();
    void metaContent_data();
    void metaContent();
};

void TestPageEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray body = "<body>" + HelloUtf8 + "</body>";
    // Byte order marks.
    QTest::newRow("byte order mark")
        << "\xEF\xBB\xBF<html>" + Hello1251 << QByteArray("utf-8+mark");
    QTest::newRow("mark beats a declaration")
        << "\xEF\xBB\xBF<meta charset=windows-1251>" + body << QByteArray("utf-8+mark");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE<\0h\0", 6) << Refused;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0<\0h", 6) << Refused;
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8) << Refused;
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0<", 8) << Refused;
    QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xFF\xFE") << Refused;
    QTest::newRow("UTF-16 LE XML declaration, no mark")
        << QByteArray("<\0?\0x\0m\0l\0", 10) << Refused;
    QTest::newRow("UTF-16 BE XML declaration, no mark")
        << QByteArray("\0<\0?\0x\0m\0l", 10) << Refused;
    QTest::newRow("two zero bytes are no mark")
        << QByteArray("\0\0ab", 4) << QByteArray("windows-1251");

    // Declarations, as the standard's prescan reads them.
    QTest::newRow("the shortest page that once crashed")
        << QByteArray("<html><meta charset=\"utf-8\"><body>x") << QByteArray("utf-8");
    QTest::newRow("meta charset unquoted, upper case")
        << QByteArray("<META CHARSET=UTF8><BODY>") << QByteArray("utf-8");
    QTest::newRow("single quotes, spaces, self-closing")
        << QByteArray("<meta  charset = 'Utf-8' /><body>") << QByteArray("utf-8");
    QTest::newRow("slash for a space")
        << QByteArray("<meta/charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("content-type")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + body
        << QByteArray("utf-8");
    QTest::newRow("content before http-equiv")
        << QByteArray("<meta content='text/html;charset=koi8-r' http-equiv=content-type>")
        << QByteArray("koi8-r");
    QTest::newRow("content without http-equiv declares nothing")
        << "<meta content=\"text/html; charset=koi8-r\">" + body << QByteArray("utf-8");
    QTest::newRow("http-equiv with spaces is not content-type")
        << "<meta http-equiv=' content-type' content='charset=koi8-r'>" + body
        << QByteArray("utf-8");
    QTest::newRow("charset attribute wins over content")
        << QByteArray("<meta http-equiv=content-type content='charset=koi8-r' charset=utf-8>")
        << QByteArray("utf-8");
    QTest::newRow("a repeated attribute counts once")
        << QByteArray("<meta charset=koi8-r charset=utf-8>") << QByteArray("koi8-r");
    QTest::newRow("windows-1251 declared over UTF-8 bytes")
        << "<meta charset=windows-1251>" + body << QByteArray("windows-1251");
    QTest::newRow("KOI8-R declared") << "<meta charset=koi8-r>" + body << QByteArray("koi8-r");
    QTest::newRow("latin1 means windows-1252")
        << QByteArray("<meta charset=latin1><body>Caf\xE9") << QByteArray("windows-1252");
    QTest::newRow("Shift_JIS declared")
        << QByteArray("<meta charset=sjis>") << QByteArray("shift_jis");
    QTest::newRow("declared UTF-16 means UTF-8")
        << "<meta charset=utf-16>" + body << QByteArray("utf-8");
    QTest::newRow("x-user-defined means windows-1252")
        << QByteArray("<meta charset=x-user-defined>") << QByteArray("windows-1252");
    QTest::newRow("replacement is written as UTF-8")
        << QByteArray("<meta charset=iso-2022-kr>") << QByteArray("utf-8");
    QTest::newRow("an unknown label is no declaration")
        << "<meta charset=klingon>" + body << QByteArray("utf-8");
    QTest::newRow("an unknown label, then a known one")
        << QByteArray("<meta charset=klingon><meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("first declaration counts")
        << "<meta charset=windows-1251><meta charset=utf-8>" + body << QByteArray("windows-1251");

    // What the prescan steps over.
    QTest::newRow("declaration in a comment")
        << "<!-- <meta charset=\"windows-1251\"> --><meta charset=\"utf-8\">" + body
        << QByteArray("utf-8");
    QTest::newRow("comment closed at once")
        << QByteArray("<!--><meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("comment closed by one of its own dashes")
        << QByteArray("<!--->--><meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("comment never closed")
        << "<!-- <meta charset=koi8-r>" + body << QByteArray("utf-8");
    QTest::newRow("declaration in another tag's attribute")
        << "<a title='<meta charset=koi8-r>'><meta charset=utf-8>" + body << QByteArray("utf-8");
    QTest::newRow("declaration in a processing instruction")
        << "<?xml <meta charset=koi8-r>?>" + body << QByteArray("utf-8");
    QTest::newRow("declaration in a script is read, as browsers read it")
        << QByteArray("<script>s='<meta charset=koi8-r>'</script><body>") << QByteArray("koi8-r");
    QTest::newRow("<body in a comment ends nothing")
        << QByteArray("<!-- <body> --><meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("declaration behind <body does not count")
        << "<body><meta charset=windows-1251>" + HelloUtf8 << QByteArray("utf-8");
    QTest::newRow("<bodyguard is not <body")
        << QByteArray("<bodyguard><meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("description mentioning charset is no declaration")
        << "<meta name=\"Description\" content=\"charset=utf-8\"><body>" + Hello1251
        << QByteArray("windows-1251");
    QTest::newRow("metadata is not meta")
        << QByteArray("<metadata charset=utf-8><body>") << QByteArray("windows-1251");
    QTest::newRow("tag cut off at the end")
        << QByteArray("<meta charset=\"utf-8") << QByteArray("windows-1251");

    // Undeclared pages: their bytes decide.
    QTest::newRow("undeclared valid UTF-8") << "<html><body>" + HelloUtf8 << QByteArray("utf-8");
    QTest::newRow("undeclared UTF-8 in the head only")
        << "<title>" + HelloUtf8 + "</title>" << QByteArray("utf-8");
    QTest::newRow("Windows-1251 Cyrillic")
        << "<html><body>" + Hello1251 << QByteArray("windows-1251");
    QTest::newRow("UTF-8 then a Windows-1251 byte")
        << "<body>" + HelloUtf8 + "\xE9" << QByteArray("windows-1251");
    QTest::newRow("ASCII only") << QByteArray("<html><body>Hello</body></html>")
                                << QByteArray("windows-1251");
    QTest::newRow("empty") << QByteArray() << QByteArray("windows-1251");
    QTest::newRow("one Cyrillic letter") << QByteArray("\xD0\x9F") << QByteArray("utf-8");
    QTest::newRow("sequence cut off at the end")
        << "<body>" + HelloUtf8.chopped(1) << QByteArray("windows-1251");
    QTest::newRow("overlong slash") << QByteArray("<body>\xC0\xAF") << QByteArray("windows-1251");
    QTest::newRow("encoded surrogate")
        << QByteArray("<body>\xED\xA0\x80") << QByteArray("windows-1251");
    QTest::newRow("above U+10FFFF")
        << QByteArray("<body>\xF4\x90\x80\x80") << QByteArray("windows-1251");
    QTest::newRow("four-byte character")
        << QByteArray("<body>\xF0\x9F\x98\x80") << QByteArray("utf-8");
}

// Whatever the pieces the page is read in, down to a byte at a time, the outcome is the same.
void TestPageEncoding::detect()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, expected);
    for (const qint64 pieceSize : {qint64(1), qint64(2), qint64(3), qint64(5), qint64(1) << 20})
        QVERIFY2(outcomeOf(page, pieceSize) == expected,
                 qPrintable(QStringLiteral("pieces of %1: %2")
                                .arg(pieceSize)
                                .arg(QString::fromLatin1(outcomeOf(page, pieceSize)))));
}

void TestPageEncoding::detectFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A declaration far beyond the first piece read, with a tag across the pieces' border, and
    // a comment longer than a piece in front of it.
    write("<!--" + QByteArray(300 * 1024, '-') + "<meta charset=koi8-r>-->" +
          QByteArray(64 * 1024 - 5, ' ') + "<meta charset=utf-8><body>");
    QCOMPARE(charsetOf(path).encoding.name(), QByteArray("utf-8"));
    write("<body>" + QByteArray(300 * 1024, 'a') + HelloUtf8);
    QCOMPARE(charsetOf(path).encoding.name(), QByteArray("utf-8"));
    write(QByteArray("\xFE\xFF\0<", 4));
    QVERIFY(charsetOf(path).wide);
    write("<html>");
    QVERIFY(!charsetOf(path).wide);
    QCOMPARE(charsetOf(dir.filePath(QStringLiteral("missing.html"))).encoding.name(),
             QByteArray("windows-1251"));
    QVERIFY(!charsetOf(dir.path()).wide);
}

void TestPageEncoding::metaContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("encoding"); // empty: none

    QTest::newRow("plain") << QByteArray("text/html; charset=KOI8-R") << QByteArray("koi8-r");
    QTest::newRow("no space after the semicolon")
        << QByteArray("text/html;charset=utf-8") << QByteArray("utf-8");
    QTest::newRow("spaces around =")
        << QByteArray("text/html; charset = utf-8") << QByteArray("utf-8");
    QTest::newRow("double quotes")
        << QByteArray("text/html; charset=\"koi8-r\"") << QByteArray("koi8-r");
    QTest::newRow("single quotes around spaces")
        << QByteArray("charset=' koi8-r '") << QByteArray("koi8-r");
    QTest::newRow("unmatched quote") << QByteArray("charset=\"koi8-r") << QByteArray();
    QTest::newRow("ends at a semicolon") << QByteArray("charset=koi8-r;x") << QByteArray("koi8-r");
    QTest::newRow("the word without = is passed over")
        << QByteArray("charsets; charset=koi8-r") << QByteArray("koi8-r");
    QTest::newRow("charset at the very end") << QByteArray("text/html; charset") << QByteArray();
    QTest::newRow("nothing after =") << QByteArray("charset=") << QByteArray();
    QTest::newRow("unknown label") << QByteArray("charset=klingon") << QByteArray();
    QTest::newRow("no charset") << QByteArray("text/html") << QByteArray();
}

void TestPageEncoding::metaContent()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, encoding);
    QCOMPARE(encodingFromMetaContent(content).value_or(QByteArray()), encoding);
}

QTEST_GUILESS_MAIN(TestPageEncoding)
#include "tst_pagecharset.moc"
