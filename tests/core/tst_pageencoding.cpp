/*
 * Tests the tovrell detection that settles an HTML page on Windows-1251 or UTF-8, the latter with
 * or without a byte order mark, and that refuses UTF-16 and UTF-32 pages by throwing
 * WideEncodingError. Each detect row runs once on the whole page. It runs again split into two
 * pieces at every position, and again fed into PageEncodingDetector one byte at a time, so a
 * result must not depend on how feed() splits the input; result() is read only after all pieces.
 * Further slots cover detectPageCharset and isWidePage on real files, the early isDecided() stop,
 * declaredCharset on single meta tags, and encodeForPage.
 */
#include "CharsetDeclaration.h"
#include "PageEncoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovrell;

namespace {

enum class Expect
{
    Windows1251,
    Utf8,
    Utf8WithMark,
    Refused,
};

// "Привет" in UTF-8 and in Windows-1251.
const QByteArray HelloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const QByteArray Hello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

// Folds a detection into one comparable value; a Windows-1251 result that carries a mark is mapped
// to Refused, so it fails any row that expects Windows1251.
Expect outcomeOf(const std::function<PageCharset()> &detect)
{
    try {
        const PageCharset charset = detect();
        if (charset.encoding == PageEncoding::Windows1251)
            return charset.byteOrderMark ? Expect::Refused : Expect::Windows1251;
        return charset.byteOrderMark ? Expect::Utf8WithMark : Expect::Utf8;
    } catch (const WideEncodingError &) {
        return Expect::Refused;
    }
}

// Feeds the page in pieces cut at the given positions.
Expect detectInPieces(const QByteArray &page, const QList<qsizetype> &cuts)
{
    // The detector is built and fed inside the lambda, so a WideEncodingError thrown by feed()
    // falls inside outcomeOf's try block and counts as Refused.
    return outcomeOf([&] {
        PageEncodingDetector detector;
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            // With cuts {3, 7} the pieces are [0,3), [3,7) and [7,size); a cut equal to the
            // previous one feeds zero bytes, and the tail after the loop may be empty too.
            detector.feed(page.constData() + from, cut - from);
            from = cut;
        }
        detector.feed(page.constData() + from, page.size() - from);
        return detector.result();
    });
}

} // namespace

// Registers Expect with the meta-type system, which QTest needs to use it as a data column and in
// QFETCH.
Q_DECLARE_METATYPE(Expect)

class TestPageEncoding : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void detectWhateverThePieces_data() { detect_data(); }
    void detectWhateverThePieces();
    void detectFromFile();
    void stopsReadingOnceDecided();
    void declaredCharset_data();
    void declaredCharset();
    void encodeForPage();
};

void TestPageEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<Expect>("expected");

    const QByteArray body = "<body>" + HelloUtf8 + "</body>";
    // The mark decides even when Windows-1251 bytes or a windows-1251 declaration follow it.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF<html>" + Hello1251 << Expect::Utf8WithMark;
    QTest::newRow("mark beats a declaration")
        << "\xEF\xBB\xBF<meta charset=windows-1251>" + body << Expect::Utf8WithMark;
    QTest::newRow("meta charset quoted")
        << QByteArray("<head><meta charset=\"utf-8\"></head><body>x") << Expect::Utf8;
    QTest::newRow("meta charset unquoted, upper case")
        << QByteArray("<META CHARSET=UTF8><BODY>") << Expect::Utf8;
    QTest::newRow("meta charset single quotes, spaces")
        << QByteArray("<meta  charset = 'Utf-8' /><body>") << Expect::Utf8;
    QTest::newRow("content-type utf-8")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + body
        << Expect::Utf8;
    QTest::newRow("content-type in upper case, unquoted charset")
        << QByteArray("<META HTTP-EQUIV=content-type CONTENT=\"text/html;CHARSET=utf8\">")
        << Expect::Utf8;
    // A declaration outranks the bytes themselves: UTF-8 text declared as windows-1251 is reported
    // as Windows-1251.
    QTest::newRow("content-type windows-1251 over UTF-8 bytes")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">" + body
        << Expect::Windows1251;
    // Any declared charset other than UTF-8 yields Windows-1251, as koi8-r does here.
    QTest::newRow("other charset declared")
        << "<meta charset=koi8-r>" + body << Expect::Windows1251;
    QTest::newRow("first declaration counts")
        << "<meta charset=windows-1251><meta charset=utf-8>" + body << Expect::Windows1251;
    // Only the text before the first <body is searched for declarations, so here the UTF-8 bytes
    // decide.
    QTest::newRow("declaration behind <body does not count")
        << "<body><meta charset=windows-1251>" + HelloUtf8 << Expect::Utf8;
    QTest::newRow("description mentioning charset is no declaration")
        << "<meta name=\"Description\" content=\"charset=utf-8\"><body>" + Hello1251
        << Expect::Windows1251;
    // The tag name must be exactly meta; a longer name such as metadata is not taken as one.
    QTest::newRow("metadata is not meta")
        << QByteArray("<metadata charset=utf-8><body>") << Expect::Windows1251;
    // Without a declaration, valid UTF-8 with at least one multi-byte sequence gives UTF-8, while
    // pure ASCII and empty input fall back to Windows-1251.
    QTest::newRow("undeclared valid UTF-8") << "<html><body>" + HelloUtf8 << Expect::Utf8;
    QTest::newRow("undeclared UTF-8 in the head only")
        << "<title>" + HelloUtf8 + "</title>" << Expect::Utf8;
    QTest::newRow("Windows-1251 Cyrillic") << "<html><body>" + Hello1251 << Expect::Windows1251;
    QTest::newRow("UTF-8 then a Windows-1251 byte")
        << "<body>" + HelloUtf8 + "\xE9" << Expect::Windows1251;
    QTest::newRow("ASCII only") << QByteArray("<html><body>Hello</body></html>")
                                << Expect::Windows1251;
    QTest::newRow("empty") << QByteArray() << Expect::Windows1251;
    QTest::newRow("one Cyrillic letter") << QByteArray("\xD0\x9F") << Expect::Utf8;
    // Malformed UTF-8 makes the page Windows-1251: a truncated sequence, an overlong form, an
    // encoded surrogate or a value above U+10FFFF. A valid four-byte sequence keeps the page
    // UTF-8.
    QTest::newRow("sequence cut off at the end")
        << "<body>" + HelloUtf8.chopped(1) << Expect::Windows1251;
    QTest::newRow("overlong slash") << QByteArray("<body>\xC0\xAF") << Expect::Windows1251;
    QTest::newRow("encoded surrogate") << QByteArray("<body>\xED\xA0\x80") << Expect::Windows1251;
    QTest::newRow("above U+10FFFF") << QByteArray("<body>\xF4\x90\x80\x80") << Expect::Windows1251;
    QTest::newRow("four-byte character") << QByteArray("<body>\xF0\x9F\x98\x80") << Expect::Utf8;
    // Explicit lengths keep the embedded zero bytes, at which the plain char* constructor would
    // stop.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE<\0h\0", 6) << Expect::Refused;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0<\0h", 6) << Expect::Refused;
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8) << Expect::Refused;
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0<", 8) << Expect::Refused;
    QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xFF\xFE") << Expect::Refused;
    // Two zero bytes not followed by FE FF are no UTF-32 mark, so this page is plain Windows-1251.
    QTest::newRow("two zero bytes are no mark") << QByteArray("\0\0ab", 4) << Expect::Windows1251;
}

void TestPageEncoding::detect()
{
    QFETCH(QByteArray, page);
    QFETCH(Expect, expected);
    // An empty cut list feeds the whole page in one call.
    QCOMPARE(detectInPieces(page, {}), expected);
}

// A tag, a mark or a character cut between two pieces, or fed a byte at a time, decides alike.
void TestPageEncoding::detectWhateverThePieces()
{
    QFETCH(QByteArray, page);
    QFETCH(Expect, expected);
    // The cut runs from 0 to size inclusive, so one of the two pieces may be empty; a failing row
    // prints the cut that broke it.
    for (qsizetype cut = 0; cut <= page.size(); ++cut)
        QVERIFY2(detectInPieces(page, {cut}) == expected, qPrintable(QString::number(cut)));
    QList<qsizetype> everyByte;
    // Cuts 1 to size-1 feed each byte in its own call; for a page of zero or one byte the list
    // stays empty.
    for (qsizetype cut = 1; cut < page.size(); ++cut)
        everyByte.append(cut);
    QCOMPARE(detectInPieces(page, everyByte), expected);
}

void TestPageEncoding::detectFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    // Each call truncates and rewrites the file; the QFile closes, flushing its buffer, when the
    // lambda returns.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A declaration far beyond the first piece read, with a tag across the pieces' border.
    write(QByteArray(256 * 1024 - 3, ' ') + "<meta charset=utf-8><body>");
    // With 262141 spaces the tag starts three bytes before the 256 KiB mark, so "<me" ends the
    // first 256 KiB and the rest follows.
    QCOMPARE(detectPageCharset(path).encoding, PageEncoding::Utf8);
    // 300 KiB of ASCII after <body come before the first UTF-8 letter, so detection must read well
    // past the first piece to see it.
    write("<body>" + QByteArray(300 * 1024, 'a') + HelloUtf8);
    QCOMPARE(detectPageCharset(path).encoding, PageEncoding::Utf8);
    // The UTF-16 BE mark makes detectPageCharset throw, while isWidePage reports the same file as
    // wide without throwing.
    write(QByteArray("\xFE\xFF\0<", 4));
    QVERIFY_THROWS_EXCEPTION(WideEncodingError, detectPageCharset(path));
    QVERIFY(isWidePage(path));
    write("<html>");
    QVERIFY(!isWidePage(path));
    // A missing file yields Windows-1251 rather than an error, and a folder path is not reported
    // as wide.
    QCOMPARE(detectPageCharset(dir.filePath(QStringLiteral("missing.html"))).encoding,
             PageEncoding::Windows1251);
    QVERIFY(!isWidePage(dir.path()));
}

// Past the first <body, a byte that is not UTF-8 settles the page: the rest is not read.
void TestPageEncoding::stopsReadingOnceDecided()
{
    PageEncodingDetector detector;
    const QByteArray start = "<html><body>" + Hello1251;
    // Windows-1251 bytes after <body can't be UTF-8, and no declaration counts past <body, so the
    // detector decides before the input ends.
    detector.feed(start.constData(), start.size());
    QVERIFY(detector.isDecided());
    QCOMPARE(detector.result().encoding, PageEncoding::Windows1251);

    PageEncodingDetector undecided;
    const QByteArray head = "<html><title>" + Hello1251;
    undecided.feed(head.constData(), head.size());
    QVERIFY(!undecided.isDecided()); // a declaration may still follow
}

void TestPageEncoding::declaredCharset_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("charset"); // empty: none declared

    QTest::newRow("charset") << QByteArray("<meta charset=\"utf-8\">") << QByteArray("utf-8");
    // An unquoted value runs up to the '>', so the slash of a self-closing tag stays part of it.
    QTest::newRow("charset, self-closing")
        << QByteArray("<meta charset=utf-8/>") << QByteArray("utf-8/");
    // Spaces inside the quotes are trimmed from the value.
    QTest::newRow("charset with spaces inside quotes")
        << QByteArray("<meta charset=\" UTF-8 \">") << QByteArray("UTF-8");
    QTest::newRow("content-type")
        << QByteArray("<meta content=\"text/html; charset=KOI8-R\" http-equiv=\"content-type\">")
        << QByteArray("KOI8-R");
    // The charset inside content may itself be quoted, with its quotes removed.
    QTest::newRow("quoted charset in content")
        << QByteArray("<meta http-equiv=Content-Type content='text/html; charset=\"utf-8\"'>")
        << QByteArray("utf-8");
    QTest::newRow("content without charset")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html\">") << QByteArray();
    // A charset inside content counts only when http-equiv names Content-Type, in any letter case;
    // Refresh yields nothing.
    QTest::newRow("refresh is no declaration")
        << QByteArray("<meta http-equiv=\"Refresh\" content=\"charset=utf-8\">") << QByteArray();
}

void TestPageEncoding::declaredCharset()
{
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, charset);
    // value_or turns "none declared" into an empty array, matching the empty charset column.
    QCOMPARE(tovrell::declaredCharset(tag).value_or(QByteArray()), charset);
}

void TestPageEncoding::encodeForPage()
{
    const QString text = QStringLiteral("Привет ✓");
    // The Windows-1251 form writes the check mark as its reference, while the UTF-8 form equals
    // plain toUtf8.
    QCOMPARE(tovrell::encodeForPage(text, PageEncoding::Windows1251), Hello1251 + " &#10003;");
    QCOMPARE(tovrell::encodeForPage(text, PageEncoding::Utf8), text.toUtf8());
}

QTEST_GUILESS_MAIN(TestPageEncoding)
#include "tst_pageencoding.moc"
