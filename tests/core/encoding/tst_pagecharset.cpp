// SPDX-License-Identifier: GPL-3.0-or-later
// How a page's encoding is decided: its byte order mark, the charset it declares as a browser
// finds it (in its first 1024 bytes, else in its head), its XML declaration, or its bytes; and
// the pages refused for an encoding the wizard cannot read.
#include "MemoryReader.h"
#include "TestMain.h"
#include "encoding/CharsetPrescan.h"
#include "encoding/PageCharset.h"
#include "page/PageDescription.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace tovrell;

namespace {

// "Привет" in UTF-8, in Windows-1251 and in KOI8-R.
const QByteArray HelloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const QByteArray Hello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const QByteArray HelloKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
// "あなた" in ISO-2022-JP: JIS X 0208 between ESC $ B and ESC ( B. Read as ASCII, its first
// letter is a '$' and a '"'.
const QByteArray JapaneseIso2022Jp = "\x1B$B$\"$J$?\x1B(B";

// The outcomes of refused pages. They are plain QByteArrays like encoding names, so one expected
// column can hold either kind of outcome.
const QByteArray Wide = "refused: UTF-16 or UTF-32";
const QByteArray Iso2022Jp = "refused: ISO-2022-JP";
const QByteArray Replacement = "refused: replacement";

// The encoding's name, "+mark" after it for a byte order mark, or why it is refused.
QByteArray outcomeOf(const PageCharset &charset)
{
    // A page is readable when unreadable is empty. The name gets "+mark" only when a byte order
    // mark decided it, so rows can tell "utf-8+mark" from a UTF-8 page decided by a declaration or
    // by its bytes.
    if (!charset.unreadable)
        return charset.encoding.name() + (charset.byteOrderMark ? "+mark" : "");
    // Every case returns, so control reaches Q_UNREACHABLE only for a value outside the three
    // enumerators.
    switch (*charset.unreadable) {
    case UnreadableEncoding::Wide:
        return Wide;
    case UnreadableEncoding::Iso2022Jp:
        return Iso2022Jp;
    case UnreadableEncoding::Replacement:
        return Replacement;
    }
    Q_UNREACHABLE();
}

// The page's bytes in pieces, and its head's declaration, as describePage reads them.
QByteArray outcomeOf(const QByteArray &page, qint64 pieceSize)
{
    // The reader hands the page out in pieces of pieceSize bytes, so with a size of 1 every byte
    // arrives alone and any mark, tag or escape sequence is split across reads.
    const ReadAt read = readerInPieces(page, pieceSize);
    // The head is read first and its charset reading is passed to detectCharset. That is how a
    // head META past the first 1024 bytes can decide the encoding when the prescan finds nothing.
    return outcomeOf(detectCharset(read, charsetReadingOf(readExistingHead(read))));
}

// A page on disk as the wizard reads it before Done shows its head.
PageCharset charsetOf(const QString &path)
{
    // PageExtent::Whole lets the bytes after the head count as well; describedPage sets this
    // against PageExtent::Head.
    return describePage(path, PageKind::Existing, PageExtent::Whole).charset;
}

// Bytes that take a page past its first 1024 bytes where they stand: an attribute of a link in
// the head, or text in a script, a style or the body.
const QByteArray LongLink = "<link rel=stylesheet href=\"" + QByteArray(1100, 'a') + "\">";
// 1100 bytes is more than 1024, so whatever follows LongText or LongLink starts outside the
// prescanned bytes.
const QByteArray LongText(1100, 'x');

} // namespace

// detect runs each data row through an in-memory reader, detectFromFile and describedPage read
// files on disk, and metaContent tests the parsing of a content attribute on its own.
class TestPageEncoding : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void detectFromFile();
    void describedPage_data();
    void describedPage();
    void metaContent_data();
    void metaContent();
};

// Each row holds a page's bytes and the outcomeOf string expected for it: an encoding name,
// "+mark" after it for a byte order mark, or one of the refusal strings.
void TestPageEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("expected");

    // body carries UTF-8 letters, so a row that uses it and expects "utf-8" shows that a META was
    // passed over and the bytes decided.
    const QByteArray body = "<body>" + HelloUtf8 + "</body>";
    // Byte order marks.
    QTest::newRow("byte order mark")
        << "\xEF\xBB\xBF<html>" + Hello1251 << QByteArray("utf-8+mark");
    // The UTF-8 mark outranks a META that names windows-1251.
    QTest::newRow("mark beats a declaration")
        << "\xEF\xBB\xBF<meta charset=windows-1251>" + body << QByteArray("utf-8+mark");
    // UTF-16 and UTF-32 marks in either byte order are all refused as Wide; the explicit lengths
    // keep the embedded zero bytes, which a C string would stop at.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE<\0h\0", 6) << Wide;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0<\0h", 6) << Wide;
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8) << Wide;
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0<", 8) << Wide;
    QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xFF\xFE") << Wide;
    QTest::newRow("UTF-16 LE XML declaration, no mark")
        << QByteArray("<\0?\0x\0m\0l\0", 10) << Wide;
    QTest::newRow("UTF-16 BE XML declaration, no mark")
        << QByteArray("\0<\0?\0x\0m\0l", 10) << Wide;
    // Two zero bytes not followed by FE FF are no UTF-32 mark. With no letters above ASCII, the
    // page falls back to windows-1251.
    QTest::newRow("two zero bytes are no mark")
        << QByteArray("\0\0ab", 4) << QByteArray("windows-1251");
    // Without a mark, zero bytes alternating with ASCII on one side are read as UTF-16 in either
    // byte order.
    QTest::newRow("UTF-16 LE, no mark") << QByteArray("<\0h\0t\0m\0l\0>\0", 12) << Wide;
    QTest::newRow("UTF-16 BE, no mark") << QByteArray("\0<\0h\0t\0m\0l\0>", 12) << Wide;
    QTest::newRow("UTF-16 LE, no mark, a line break and Cyrillic")
        << QByteArray("\n\0<\0\x1F\x04\x40\x04", 8) << Wide;
    QTest::newRow("UTF-16 BE, no mark, two characters alone") << QByteArray("\0<\0p", 4) << Wide;
    // This row and the next two set the bounds: a single unit, one NUL after one character, or a
    // NUL in front of 8-bit text all stay 8-bit. The BE row above, with two characters, already
    // counts as UTF-16.
    QTest::newRow("one character in UTF-16 is not enough")
        << QByteArray("<\0", 2) << QByteArray("windows-1251");
    QTest::newRow("a NUL after one character of 8-bit text")
        << QByteArray("<\0html>", 7) << QByteArray("windows-1251");
    QTest::newRow("a NUL before 8-bit text")
        << QByteArray("\0<html>", 7) << QByteArray("windows-1251");
    // Only the first three of the twelve units are ASCII, and the page still reads as UTF-16.
    QTest::newRow("UTF-16 LE, no mark, Russian text a quarter ASCII")
        << QByteArray("<\0p\0>\0", 6) + QByteArray("\x1F\x04").repeated(9) << Wide;
    // Two NULs on the same side, followed by plain 8-bit text, are too few to make it UTF-16.
    QTest::newRow("8-bit text with a few NULs, each on the same side")
        << QByteArray("\0\n\0\n<body>\n<p>b</p>\n</body>\n</html>\n", 36)
        << QByteArray("windows-1251");
    QTest::newRow("NULs beside Cyrillic letters are no UTF-16 of ASCII")
        << QByteArray("\xCF\0\xF0\0", 4) << QByteArray("windows-1251");

    // Declarations, as the standard's prescan reads them.
    QTest::newRow("the shortest page that once crashed")
        << QByteArray("<html><meta charset=\"utf-8\"><body>x") << QByteArray("utf-8");
    // Labels match regardless of case, and an alias gives the canonical name: UTF8 gives "utf-8".
    QTest::newRow("meta charset unquoted, upper case")
        << QByteArray("<META CHARSET=UTF8><BODY>") << QByteArray("utf-8");
    QTest::newRow("single quotes, spaces, self-closing")
        << QByteArray("<meta  charset = 'Utf-8' /><body>") << QByteArray("utf-8");
    // A slash between the tag name and an attribute separates them as a space would.
    QTest::newRow("slash for a space")
        << QByteArray("<meta/charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("content-type")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + body
        << QByteArray("utf-8");
    QTest::newRow("content before http-equiv")
        << QByteArray("<meta content='text/html;charset=koi8-r' http-equiv=content-type>")
        << QByteArray("koi8-r");
    // content declares only when http-equiv is content-type. Here it is ignored, and body's UTF-8
    // bytes decide.
    QTest::newRow("content without http-equiv declares nothing")
        << "<meta content=\"text/html; charset=koi8-r\">" + body << QByteArray("utf-8");
    // The http-equiv value is compared as written, so a leading space makes it some other value.
    QTest::newRow("http-equiv with spaces is not content-type")
        << "<meta http-equiv=' content-type' content='charset=koi8-r'>" + body
        << QByteArray("utf-8");
    QTest::newRow("charset attribute wins over content")
        << QByteArray("<meta http-equiv=content-type content='charset=koi8-r' charset=utf-8>")
        << QByteArray("utf-8");
    // The second charset attribute of the same tag is ignored, so koi8-r stands.
    QTest::newRow("a repeated attribute counts once")
        << QByteArray("<meta charset=koi8-r charset=utf-8>") << QByteArray("koi8-r");
    QTest::newRow("windows-1251 declared over UTF-8 bytes")
        << "<meta charset=windows-1251>" + body << QByteArray("windows-1251");
    QTest::newRow("KOI8-R declared") << "<meta charset=koi8-r>" + body << QByteArray("koi8-r");
    // This row and the next three map labels as browsers do, including UTF-16 declared in an 8-bit
    // page becoming utf-8.
    QTest::newRow("latin1 means windows-1252")
        << QByteArray("<meta charset=latin1><body>Caf\xE9") << QByteArray("windows-1252");
    QTest::newRow("Shift_JIS declared")
        << QByteArray("<meta charset=sjis>") << QByteArray("shift_jis");
    QTest::newRow("declared UTF-16 means UTF-8")
        << "<meta charset=utf-16>" + body << QByteArray("utf-8");
    QTest::newRow("x-user-defined means windows-1252")
        << QByteArray("<meta charset=x-user-defined>") << QByteArray("windows-1252");
    // An unknown label makes the META declare nothing, and scanning goes on to later tags.
    QTest::newRow("an unknown label is no declaration")
        << "<meta charset=klingon>" + body << QByteArray("utf-8");
    QTest::newRow("an unknown label, then a known one")
        << QByteArray("<meta charset=klingon><meta charset=koi8-r>") << QByteArray("koi8-r");
    // Once one META has declared an encoding, later ones are not read.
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
    // An unclosed comment runs to the end of the page, hiding the META inside it, so the bytes
    // decide.
    QTest::newRow("comment never closed")
        << "<!-- <meta charset=koi8-r>" + body << QByteArray("utf-8");
    QTest::newRow("declaration in another tag's attribute")
        << "<a title='<meta charset=koi8-r>'><meta charset=utf-8>" + body << QByteArray("utf-8");
    QTest::newRow("declaration in a processing instruction")
        << "<?xml <meta charset=koi8-r>?>" + body << QByteArray("utf-8");
    // The prescan does not know what a script holds, so a META inside a script string within the
    // first 1024 bytes declares the encoding.
    QTest::newRow("declaration in a script within the first 1024 bytes, as the prescan reads it")
        << QByteArray("<script>s='<meta charset=koi8-r>'</script><body>") << QByteArray("koi8-r");
    // Neither a <body> inside a comment nor a real <body> stops the prescan; only the 1024-byte
    // limit does.
    QTest::newRow("<body in a comment ends nothing")
        << QByteArray("<!-- <body> --><meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("declaration behind <body within the first 1024 bytes")
        << "<body><meta charset=windows-1251>" + HelloUtf8 << QByteArray("windows-1251");
    QTest::newRow("KOI8-R page declaring its encoding in its body")
        << "<title>" + HelloKoi8 + "</title><body><meta charset=koi8-r>" << QByteArray("koi8-r");
    QTest::newRow("<bodyguard is not <body")
        << QByteArray("<bodyguard><meta charset=koi8-r>") << QByteArray("koi8-r");
    // A META without charset or an http-equiv of content-type declares nothing. The Windows-1251
    // bytes that follow then decide.
    QTest::newRow("description mentioning charset is no declaration")
        << "<meta name=\"Description\" content=\"charset=utf-8\"><body>" + Hello1251
        << QByteArray("windows-1251");
    // The tag name has to be meta exactly. With only ASCII bytes left, the page falls back to
    // windows-1251.
    QTest::newRow("metadata is not meta")
        << QByteArray("<metadata charset=utf-8><body>") << QByteArray("windows-1251");
    // A tag that runs off the end of the input declares nothing.
    QTest::newRow("tag cut off at the end")
        << QByteArray("<meta charset=\"utf-8") << QByteArray("windows-1251");

    // Only the page's first 1024 bytes are prescanned.
    QTest::newRow("declaration in a script past the first 1024 bytes")
        << "<script>" + LongText + "s='<meta charset=koi8-r>'</script><title>" + HelloUtf8 +
               "</title>"
        << QByteArray("utf-8");
    // Past the first 1024 bytes only head METAs count, so declarations in scripts, styles,
    // noscript, comments, attributes or the body are all passed over.
    QTest::newRow("declaration in a style past the first 1024 bytes")
        << "<style>" + LongText + "/* <meta charset=koi8-r> */</style>" + body
        << QByteArray("utf-8");
    QTest::newRow("declaration in a head noscript past the first 1024 bytes")
        << "<head><noscript>" + LongText + "<meta charset=koi8-r></noscript></head>" + body
        << QByteArray("utf-8");
    QTest::newRow("declaration in a comment past the first 1024 bytes")
        << "<!--" + LongText + "<meta charset=koi8-r>-->" + body << QByteArray("utf-8");
    QTest::newRow("declaration in an attribute past the first 1024 bytes")
        << LongLink + "<link title='<meta charset=koi8-r>'>" + body << QByteArray("utf-8");
    QTest::newRow("declaration in the body past the first 1024 bytes")
        << "<body>" + LongText + "<meta charset=koi8-r>" + HelloUtf8 << QByteArray("utf-8");
    // "<script>", 994 bytes and a quote: the META's '>' is the 1024th byte, or the 1025th.
    QTest::newRow("declaration ending with the 1024th byte")
        << "<script>" + QByteArray(994, 'x') + "'<meta charset=koi8-r>'</script>" + body
        << QByteArray("koi8-r");
    // With 995 bytes of padding the META's '>' lands outside the prescanned bytes. Inside a script
    // the tree builder does not take it either, so body's UTF-8 decides.
    QTest::newRow("declaration cut off by the 1024th byte")
        << "<script>" + QByteArray(995, 'x') + "'<meta charset=koi8-r>'</script>" + body
        << QByteArray("utf-8");

    // Then the first META of the head that declares an encoding, as the tree builder meets it.
    QTest::newRow("head META past the first 1024 bytes")
        << LongLink + "<meta charset=koi8-r>" + body << QByteArray("koi8-r");
    // Past the first 1024 bytes, the http-equiv content-type form also declares when it is in the
    // head.
    QTest::newRow("head content-type past the first 1024 bytes")
        << LongLink + "<meta http-equiv=Content-Type content='text/html; charset=koi8-r'>" + body
        << QByteArray("koi8-r");
    // A META after </head> but before any body content still counts as being in the head.
    QTest::newRow("head META behind </head>, where the browser puts it into the head")
        << "<head>" + LongLink + "</head><meta charset=koi8-r>" + body << QByteArray("koi8-r");
    // The <p> starts the body, so a later META is not read as a head META.
    QTest::newRow("no head META once the body has begun")
        << LongLink + "<p>x</p><meta charset=koi8-r>" + HelloUtf8 << QByteArray("utf-8");
    // The prescan does not expand &#45;, so the label as written names no encoding. The tree
    // builder expands the reference and finds koi8-r.
    QTest::newRow("a character reference in a charset, which the tree builder reads")
        << "<meta charset='koi8&#45;r'>" + body << QByteArray("koi8-r");
    // An unknown charset makes the META declare nothing to the prescan, but the tree builder then
    // takes the same META's content-type.
    QTest::newRow("an unknown charset: the tree builder takes the content-type")
        << "<meta charset=klingon http-equiv=content-type content='charset=koi8-r'>" + body
        << QByteArray("koi8-r");
    // Head METAs that declare nothing are passed over. The first one that declares stops the
    // search before the final utf-8.
    QTest::newRow("the first head META that declares an encoding counts")
        << LongLink +
               "<meta charset=klingon><meta content='charset=utf-8'>"
               "<meta http-equiv=content-type content='charset=koi8-r'><meta charset=utf-8>" +
               body
        << QByteArray("koi8-r");
    // A declaration found by the prescan wins over a different head META after it.
    QTest::newRow("the prescan's declaration counts before the head's")
        << "<script>s='<meta charset=koi8-r>'</script><meta charset=utf-8>" + body
        << QByteArray("koi8-r");
    // The head applies the same label mapping as the prescan. The Windows-1251 bytes in the title
    // do not decide once a META declares, even through the UTF-16 mapping.
    QTest::newRow("UTF-16 in a head META means UTF-8")
        << LongLink + "<meta charset=utf-16be><title>" + Hello1251 << QByteArray("utf-8");
    QTest::newRow("x-user-defined in a head META means windows-1252")
        << LongLink + "<meta charset=x-user-defined>" + body << QByteArray("windows-1252");

    // One META with a charset and a content naming another encoding, their attributes in every
    // order: the charset counts, for the prescan (here in a script, where it alone reads it) and
    // for the tree builder (past the first 1024 bytes). A charset browsers do not know leaves the
    // META declaring nothing to the prescan, while the tree builder takes the content then.
    QList<QByteArray> attributes = {"charset=koi8-r", "content='text/html; charset=iso-8859-5'",
                                    "http-equiv=content-type"};
    // Sorting first lets next_permutation walk all six orders of the three attributes. Each order
    // adds four rows, 24 in all.
    std::sort(attributes.begin(), attributes.end());
    do {
        const QByteArray meta = "<meta " + attributes.join(' ') + '>';
        // The same tag with its charset label swapped for one that no encoding goes by.
        const QByteArray unknown = QByteArray(meta).replace("koi8-r", "klingon");
        QByteArrayList names;
        // Row names carry only the attribute names, such as "charset, content, http-equiv",
        // because the values would make the names long and alike.
        for (const QByteArray &attribute : attributes)
            names.append(attribute.left(attribute.indexOf('=')));
        const QByteArray order = names.join(", ");
        // Inside a script and within the first 1024 bytes, only the prescan sees this META.
        QTest::addRow("prescan: %s", order.constData())
            << "<script>'" + meta + "'</script>" + body << QByteArray("koi8-r");
        QTest::addRow("prescan, unknown charset: %s", order.constData())
            << "<script>'" + unknown + "'</script>" + body << QByteArray("utf-8");
        // After LongLink the META lies in the head past the prescanned bytes. With an unknown
        // charset the tree builder takes iso-8859-5 from content, while the prescan rows fall back
        // to body's UTF-8.
        QTest::addRow("tree builder: %s", order.constData())
            << LongLink + meta + body << QByteArray("koi8-r");
        QTest::addRow("tree builder, unknown charset: %s", order.constData())
            << LongLink + unknown + body << QByteArray("iso-8859-5");
    } while (std::next_permutation(attributes.begin(), attributes.end()));

    // Encodings the wizard cannot read, declared.
    QTest::newRow("ISO-2022-JP declared") << "<meta charset=iso-2022-jp>" + body << Iso2022Jp;
    // A page is refused for the encoding a label names, not for the label text, so an upper-case
    // alias is refused too.
    QTest::newRow("ISO-2022-JP declared by its other label")
        << "<meta charset=CSISO2022JP>" + body << Iso2022Jp;
    QTest::newRow("ISO-2022-JP declared in the head past the first 1024 bytes")
        << LongLink + "<meta charset=iso-2022-jp>" + body << Iso2022Jp;
    // Each of these labels is refused as the replacement encoding, both within the first 1024
    // bytes and in the head past them.
    for (const char *label : {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext",
                              "iso-2022-kr", "replacement"}) {
        QTest::addRow("%s declared", label)
            << "<meta charset=" + QByteArray(label) + '>' + body << Replacement;
        QTest::addRow("%s declared in the head past the first 1024 bytes", label)
            << LongLink + "<meta charset=" + QByteArray(label) + '>' + body << Replacement;
    }
    // The content-type form of a declaration is refused the same way.
    QTest::newRow("ISO-2022-KR declared by content-type")
        << "<meta http-equiv=content-type content='text/html; charset=iso-2022-kr'>" + body
        << Replacement;

    // An XML declaration's encoding, where no META declares one: what the program that wrote
    // the page meant, and what an XML reader reads it in.
    const QByteArray xhtml = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>";
    // An XML declaration's encoding is used only when no META declares one.
    QTest::newRow("XML declaration of KOI8-R over KOI8-R letters")
        << "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + xhtml + HelloKoi8
        << QByteArray("koi8-r");
    QTest::newRow("XML declaration of UTF-8 over ASCII")
        << "<?xml version='1.0' encoding='UTF-8'?>\n" + xhtml + "Hello" << QByteArray("utf-8");
    // The XML declaration's label is mapped as a META's would be.
    QTest::newRow("XML declaration of ISO-8859-1: windows-1252, as browsers read the label")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + xhtml + "Caf\xE9"
        << QByteArray("windows-1252");
    QTest::newRow("XML declaration of UTF-16 in an 8-bit page means UTF-8")
        << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xhtml + "Hello" << QByteArray("utf-8");
    const QByteArray iso2022JpDeclared = "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>";
    // An XML declaration of ISO-2022-JP is refused as a META declaring it would be.
    QTest::newRow("XML declaration of ISO-2022-JP") << iso2022JpDeclared + xhtml << Iso2022Jp;
    // A META declaration wins over the XML declaration, even one that comes after it.
    QTest::newRow("a META's declaration counts before the XML declaration's")
        << "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + xhtml + "</title><meta charset=utf-8>" +
               HelloKoi8
        << QByteArray("utf-8");
    QTest::newRow("a head META's declaration counts before the XML declaration's")
        << "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + LongLink +
               "<meta charset=windows-1251>" + body
        << QByteArray("windows-1251");
    // The byte order mark wins over the XML declaration.
    QTest::newRow("the byte order mark counts before the XML declaration")
        << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + xhtml
        << QByteArray("utf-8+mark");
    // An unknown XML encoding declares nothing, so the bytes decide.
    QTest::newRow("an XML declaration of an unknown encoding declares nothing")
        << "<?xml version=\"1.0\" encoding=\"klingon\"?>" + xhtml + HelloUtf8
        << QByteArray("utf-8");
    // After the doctype, an XML declaration is read as a plain processing instruction and declares
    // nothing.
    QTest::newRow("an encoding named in a processing instruction after the doctype is none")
        << "<!DOCTYPE html><?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + xhtml + HelloUtf8
        << QByteArray("utf-8");

    // Undeclared pages: their bytes decide.
    QTest::newRow("undeclared valid UTF-8") << "<html><body>" + HelloUtf8 << QByteArray("utf-8");
    // Valid UTF-8 with at least one multibyte sequence gives utf-8, wherever it stands. Otherwise
    // a page falls back to windows-1251, and so do ASCII-only and empty pages.
    QTest::newRow("undeclared UTF-8 in the head only")
        << "<title>" + HelloUtf8 + "</title>" << QByteArray("utf-8");
    QTest::newRow("Windows-1251 Cyrillic")
        << "<html><body>" + Hello1251 << QByteArray("windows-1251");
    // One invalid byte anywhere, even after valid UTF-8, rules out UTF-8.
    QTest::newRow("UTF-8 then a Windows-1251 byte")
        << "<body>" + HelloUtf8 + "\xE9" << QByteArray("windows-1251");
    QTest::newRow("ASCII only") << QByteArray("<html><body>Hello</body></html>")
                                << QByteArray("windows-1251");
    QTest::newRow("empty") << QByteArray() << QByteArray("windows-1251");
    // A single two-byte letter is enough to decide UTF-8.
    QTest::newRow("one Cyrillic letter") << QByteArray("\xD0\x9F") << QByteArray("utf-8");
    // A sequence cut short at the end of the page is invalid.
    QTest::newRow("sequence cut off at the end")
        << "<body>" + HelloUtf8.chopped(1) << QByteArray("windows-1251");
    // Overlong forms, encoded surrogates and values above U+10FFFF are rejected, while a valid
    // four-byte character is accepted.
    QTest::newRow("overlong slash") << QByteArray("<body>\xC0\xAF") << QByteArray("windows-1251");
    QTest::newRow("encoded surrogate")
        << QByteArray("<body>\xED\xA0\x80") << QByteArray("windows-1251");
    QTest::newRow("above U+10FFFF")
        << QByteArray("<body>\xF4\x90\x80\x80") << QByteArray("windows-1251");
    QTest::newRow("four-byte character")
        << QByteArray("<body>\xF0\x9F\x98\x80") << QByteArray("utf-8");

    // Undeclared pages whose bytes are plainly ISO-2022-JP: its escape sequences, no byte above
    // 0x7F.
    QTest::newRow("ISO-2022-JP letters in a description")
        << "<meta name=description content=\"" + JapaneseIso2022Jp + "\">" << Iso2022Jp;
    // With no declaration and no byte above 0x7F, the designating escapes decide ISO-2022-JP. They
    // count wherever they stand on the page.
    QTest::newRow("ISO-2022-JP letters in the body alone")
        << "<title>x</title><body>" + JapaneseIso2022Jp << Iso2022Jp;
    // Each designation in this row and the next two counts on its own.
    QTest::newRow("ESC $ @: JIS X 0208 of 1978")
        << QByteArray("<title>\x1B$@$\"\x1B(B</title>") << Iso2022Jp;
    QTest::newRow("ESC ( J: JIS Roman") << QByteArray("<p>\x1B(J\\\x1B(B</p>") << Iso2022Jp;
    QTest::newRow("ESC ( I: katakana") << QByteArray("<p>\x1B(I1\x1B(B</p>") << Iso2022Jp;
    // ESC ( B only switches back to ASCII, so on its own it shows nothing.
    QTest::newRow("ESC ( B alone stays in ASCII")
        << QByteArray("<p>\x1B(Bx</p>") << QByteArray("windows-1251");
    // An escape cut off before its final byte is no designation.
    QTest::newRow("an escape sequence cut off at the end")
        << QByteArray("<p>\x1B$") << QByteArray("windows-1251");
    // Terminal colour escapes are no designation of a character set.
    QTest::newRow("an escape of a terminal's colours")
        << QByteArray("<pre>\x1B[31mred\x1B[0m</pre>") << QByteArray("windows-1251");
    // A byte above 0x7F anywhere on the page rules out ISO-2022-JP, even 1100 bytes past the
    // escapes, and the remaining bytes then decide.
    QTest::newRow("ISO-2022-JP escapes and a byte above 0x7F")
        << "<p>" + JapaneseIso2022Jp + Hello1251 << QByteArray("windows-1251");
    QTest::newRow("ISO-2022-JP escapes and a byte above 0x7F far behind them")
        << "<p>" + JapaneseIso2022Jp + LongText + "\xE9" << QByteArray("windows-1251");
    QTest::newRow("ISO-2022-JP escapes and UTF-8")
        << "<p>" + JapaneseIso2022Jp + HelloUtf8 << QByteArray("utf-8");
    // A declaration decides before any escape sequence is looked at.
    QTest::newRow("ISO-2022-JP escapes in a page declaring windows-1251")
        << "<meta charset=windows-1251><p>" + JapaneseIso2022Jp << QByteArray("windows-1251");
}

// Whatever the pieces the page is read in, down to a byte at a time, the outcome is the same.
void TestPageEncoding::detect()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, expected);
    // Sizes 1, 2, 3 and 5 split marks, tags and escapes at many positions, while 1 << 20 hands any
    // row's page over in one piece. Every size must give the same outcome, and the failure message
    // reruns outcomeOf to show what came out.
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
    // The QFile closes when the lambda returns, so the bytes are on disk before describePage reads
    // them.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A declaration far beyond the first piece read, with a tag across the pieces' border, and
    // a comment longer than a piece in front of it.
    write("<!--" + QByteArray(300 * 1024, '-') + "<meta charset=koi8-r>-->" +
          QByteArray(64 * 1024 - 5, ' ') + "<meta charset=utf-8><body>");
    // The 300 KiB comment hides its koi8-r from every read. The head META after the spaces, far
    // past the first piece, decides utf-8.
    QCOMPARE(charsetOf(path).encoding.name(), QByteArray("utf-8"));
    write("<body>" + QByteArray(300 * 1024, 'a') + HelloUtf8);
    QCOMPARE(charsetOf(path).encoding.name(), QByteArray("utf-8"));
    // A UTF-16 BE mark read from a file is refused as it is from memory.
    write(QByteArray("\xFE\xFF\0<", 4));
    QVERIFY(charsetOf(path).unreadable == UnreadableEncoding::Wide);
    write("<html>");
    QVERIFY(!charsetOf(path).unreadable);
    // A missing file gives the fallback encoding, not a refusal; a directory path is not refused
    // either.
    QCOMPARE(charsetOf(dir.filePath(QStringLiteral("missing.html"))).encoding.name(),
             QByteArray("windows-1251"));
    QVERIFY(!charsetOf(dir.path()).unreadable);
}

void TestPageEncoding::describedPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("atStep1"); // the head read alone
    QTest::addColumn<QByteArray>("atDone");  // read as far as deciding takes

    // Within the first 1024 bytes the prescan reads the body as well, so Step 1 and Done agree.
    QTest::newRow("a declaration in the body within the first 1024 bytes")
        << "<title>" + HelloKoi8 + "</title><p>" + HelloKoi8 + "<meta charset=koi8-r>"
        << QByteArray("koi8-r") << QByteArray("koi8-r");
    QTest::newRow("a declaration in the head past the first 1024 bytes")
        << LongLink + "<meta charset=koi8-r><title>" + HelloKoi8 + "</title>"
        << QByteArray("koi8-r") << QByteArray("koi8-r");
    QTest::newRow("replacement declared in the head past the first 1024 bytes")
        << LongLink + "<meta charset=iso-2022-kr><body>" + HelloUtf8 << Replacement << Replacement;
    QTest::newRow("ISO-2022-JP in the head")
        << "<title>" + JapaneseIso2022Jp + "</title><body>x" << Iso2022Jp << Iso2022Jp;
    // Step 1 reads the head alone and sees only ASCII, so it falls back. Done reads the body too
    // and finds the escape sequences.
    QTest::newRow("ISO-2022-JP in the body alone, which Done reads")
        << "<title>x</title><body>" + JapaneseIso2022Jp << QByteArray("windows-1251") << Iso2022Jp;
    QTest::newRow("UTF-16 LE without a mark")
        << QByteArray("<\0h\0t\0m\0l\0>\0<\0b\0o\0d\0y\0>\0", 24) << Wide << Wide;
    QTest::newRow("UTF-8 in the body alone, which Done reads")
        << "<title>x</title><body>" + HelloUtf8 << QByteArray("windows-1251")
        << QByteArray("utf-8");
}

// Step 1 and Done decide a page's encoding from its first 1024 bytes and its head alike; the
// bytes beyond the head are Done's alone.
void TestPageEncoding::describedPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, atStep1);
    QFETCH(QByteArray, atDone);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    // The page is written in full and closed before either read.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(page) == page.size());
    file.close();
    // PageExtent::Head stands for Step 1 and PageExtent::Whole for Done.
    QCOMPARE(outcomeOf(describePage(path, PageKind::Existing, PageExtent::Head).charset), atStep1);
    QCOMPARE(outcomeOf(describePage(path, PageKind::Existing, PageExtent::Whole).charset), atDone);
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
    // Quotes mark the value's ends and the spaces inside them are trimmed, so the label comes out
    // as koi8-r.
    QTest::newRow("single quotes around spaces")
        << QByteArray("charset=' koi8-r '") << QByteArray("koi8-r");
    // Without the closing quote nothing is taken, not even the label after the opening quote.
    QTest::newRow("unmatched quote") << QByteArray("charset=\"koi8-r") << QByteArray();
    QTest::newRow("ends at a semicolon") << QByteArray("charset=koi8-r;x") << QByteArray("koi8-r");
    // A "charset" that is not followed by = is passed over, and the search goes on to the next
    // one.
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
    // value_or turns a missing encoding into an empty array, which matches the column's empty
    // value for none.
    QCOMPARE(encodingFromMetaContent(content).value_or(QByteArray()), encoding);
}

TEST_MAIN(TestPageEncoding, Core)
#include "tst_pagecharset.moc"
