// SPDX-License-Identifier: GPL-3.0-or-later
// Where a page's head ends, as a browser with scripts on reads it, and the parts in front of
// that: every byte once, in order, the same whatever pieces the page is read in.
#include "MemoryReader.h"
#include "TestMain.h"
#include "markup/HeadLayout.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>
#include <cerrno>

using namespace tovrell;

namespace {

QString kindName(HeadItem::Kind kind)
{
    // Short names for describe's lines only. Ignored and any value outside the switch fall through
    // to "ignored".
    switch (kind) {
    case HeadItem::Kind::Doctype:
        return "doctype";
    case HeadItem::Kind::Comment:
        return "comment";
    case HeadItem::Kind::HtmlTag:
        return "html";
    case HeadItem::Kind::HeadTag:
        return "head";
    case HeadItem::Kind::Element:
        return "element";
    case HeadItem::Kind::Whitespace:
        return "space";
    case HeadItem::Kind::Ignored:
        break;
    }
    return "ignored";
}

QString placeName(HeadItem::Place place)
{
    // Names as the row strings spell them. HtmlAfterHead and any value outside the switch give
    // "after".
    switch (place) {
    case HeadItem::Place::Document:
        return "doc";
    case HeadItem::Place::HtmlBeforeHead:
        return "before";
    case HeadItem::Place::Head:
        return "head";
    case HeadItem::Place::HtmlAfterHead:
        break;
    }
    return "after";
}

QByteArray bytesOf(const QByteArray &page, MarkupSpan span)
{
    // `span.end` is one past the last byte, so the length is end minus begin.
    return page.mid(span.begin, span.end - span.begin);
}

// One line per part: its kind, its place and its bytes, line breaks and NULs spelt out.
QStringList describe(const QByteArray &page, const HeadLayout &layout)
{
    QStringList lines;
    for (const HeadItem &item : layout.items) {
        QByteArray bytes = bytesOf(page, item.span);
        // An LF becomes the two characters backslash and n, and a NUL becomes backslash and 0,
        // which is how the rows write them. Other bytes stay raw.
        bytes.replace('\n', "\\n").replace(QByteArray(1, '\0'), "\\0");
        // Read as Latin-1, each byte is one character, so rows can hold any byte, including those
        // beyond ASCII.
        lines << kindName(item.kind) + '/' + placeName(item.place) + ' ' +
                     QString::fromLatin1(bytes);
    }
    return lines;
}

// Every byte in front of the cut is in exactly one part, in the page's order.
void checkTiling(const HeadLayout &layout)
{
    // `at` is where the next part must begin. Each part starts where the last one ended and is
    // never empty, and its content lies inside its span.
    qint64 at = 0;
    for (const HeadItem &item : layout.items) {
        QCOMPARE(item.span.begin, at);
        QVERIFY(item.span.end > item.span.begin);
        QVERIFY(item.content.begin >= item.span.begin && item.content.end <= item.span.end);
        QVERIFY(item.content.begin <= item.content.end);
        at = item.span.end;
    }
    // A complete reading covers exactly the bytes before the cut. A reading stopped early may
    // leave bytes between its last part and the cut, as the too-large case does.
    if (layout.outcome == HeadLayout::Outcome::Complete)
        QCOMPARE(at, layout.cut);
    else
        QVERIFY(at <= layout.cut);
}

QByteArray readPage(const QString &path)
{
    QFile file(path);
    // A missing page stops the whole run with qFatal, rather than failing one row and passing the
    // rest.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no test page %s", qPrintable(path));
    return file.readAll();
}

// A head made of the constructs that decide where a head ends, in a seeded random mix.
QByteArray generatedHead(quint32 seed)
{
    // Each part is a construct that can move where a head ends or hide a body tag. These include
    // raw and escapable text holding "<body>", templates with svg and MathML, comments with each
    // kind of ending, tags that start the body, bytes that are not white space, and parts left
    // open at the end of the page.
    static const QList<QByteArray> parts = {
        "<!DOCTYPE html>",
        "<html lang=ru>",
        "<HTML\n>",
        "<head>",
        "</head>",
        "<head x=1>",
        "\n",
        "  ",
        "\r\n",
        "<!-- c -->",
        "<!-->",
        "<!--->",
        "<!-- a --!>",
        "<?xml v?>",
        "<!x>",
        "</ x>",
        "</>",
        "</div>",
        "<meta charset=utf-8>",
        "<meta content='a>b'>",
        "<meta name=\"n\" content=\"<body>\">",
        "<title>T<body></title>",
        "<script>var a='<body>';</script>",
        "<script><!--<script></script>--></script>",
        "<style>/*<body>*/</style>",
        "<noscript><img src=x></noscript>",
        "<noscript><body class=x></noscript>",
        "<base href=/>",
        "<link rel=icon>",
        "<template><body><div>x</div></template>",
        "<template><svg><style></template>",
        "<template><textarea></template></textarea></template>",
        "<template>a<template>b</template>c</template>",
        "<template><svg><![CDATA[</template>]]></svg></template>",
        "<template><math><mi><style></template></style></template>",
        "<noframes>x</noframes>",
        "<html data-a=1>",
        "<b>",
        "<div>",
        "<svg>",
        "<img>",
        "<body>",
        "<frameset>",
        "</body>",
        "</html>",
        "</br>",
        "text",
        "< 3",
        "<plaintext>",
        QByteArray("\0", 1),
        "\xE2\x80\xA8",
        "<!-- open",
        "<script>open",
        "<meta open=\"",
        "<title>open",
    };
    // The seed alone decides the head, so a failing page comes back each run. A head has one to
    // thirteen parts, which may repeat.
    QRandomGenerator random(seed);
    QByteArray head;
    const int count = random.bounded(1, 14);
    for (int i = 0; i < count; ++i)
        head += parts[random.bounded(int(parts.size()))];
    return head;
}

QList<QByteArray> propertyPages()
{
    QList<QByteArray> pages;
    // `PAGES_FOLDER` comes from the build. Its .html pages come first, then 400 generated heads
    // from seeds 1 to 400. Rows are named by their index in this list.
    const QDir folder(QStringLiteral(PAGES_FOLDER));
    for (const QString &name : folder.entryList({QStringLiteral("*.html")}, QDir::Files))
        pages << readPage(folder.filePath(name));
    for (quint32 seed = 1; seed <= 400; ++seed)
        pages << generatedHead(seed);
    return pages;
}

} // namespace

class TestHeadLayout : public QObject
{
    Q_OBJECT

private slots:
    void partsAndCut_data();
    void partsAndCut();
    void attributesAsTheTokeniserKeepsThem();
    void htmlTagsMergeTheirAttributes();
    void contentOfTextElements();
    void propertiesHold_data();
    void propertiesHold();
    void pastTheLimitTheCutIsStillFound();
    void aTableClosesAParagraphOutsideQuirksMode_data();
    void aTableClosesAParagraphOutsideQuirksMode();
    void deepNestingInATemplateIsReadWhole_data();
    void deepNestingInATemplateIsReadWhole();
    void readFailureIsReported();
};

void TestHeadLayout::partsAndCut_data()
{
    // Each row gives the page, the bytes from the cut to the end, and describe's line for every
    // part in front of the cut.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("fromCut");
    QTest::addColumn<QStringList>("parts");

    // The LF after </head> is still in front of the cut, in place after; the cut falls on <body>.
    QTest::newRow("plain head")
        << QByteArray("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>T</title>\n</head>\n<body>\n<p>x</p></body></html>")
        << QByteArray("<body>\n<p>x</p></body></html>")
        << QStringList{"doctype/doc <!DOCTYPE html>",
                       "space/doc \\n",
                       "html/doc <html lang=\"ru\">",
                       "space/before \\n",
                       "head/head <head>",
                       "space/head \\n",
                       "element/head <meta charset=\"utf-8\">",
                       "space/head \\n",
                       "element/head <title>T</title>",
                       "space/head \\n",
                       "head/head </head>",
                       "space/after \\n"};
    // With scripts on, a noscript in the head is raw text up to its end tag. The img inside is
    // part of the element and does not start the body.
    QTest::newRow("tracking pixel in noscript is one element")
        << QByteArray("<head><script>fbq('init')</script><noscript><img height=\"1\" "
                      "src=\"https://x/tr?id=1&ev=PageView\"/></noscript></head><body><p>x")
        << QByteArray("<body><p>x")
        << QStringList{"head/head <head>", "element/head <script>fbq('init')</script>",
                       "element/head <noscript><img height=\"1\" "
                       "src=\"https://x/tr?id=1&ev=PageView\"/></noscript>",
                       "head/head </head>"};
    // For the same reason, the body tag inside the noscript does not end the head, and the title
    // after it is still a head element.
    QTest::newRow("body tag inside a noscript is its text")
        << QByteArray("<head><noscript><body class=x></noscript><title>T</title></head><body>")
        << QByteArray("<body>")
        << QStringList{"head/head <head>", "element/head <noscript><body class=x></noscript>",
                       "element/head <title>T</title>", "head/head </head>"};
    // Text that is not white space ends the head where it begins, before </head>. The cut falls on
    // its first letter, and </head> is left in the body.
    QTest::newRow("stray text starts the body")
        << QByteArray("<head><title>T</title>stray text</head><body>")
        << QByteArray("stray text</head><body>")
        << QStringList{"head/head <head>", "element/head <title>T</title>"};
    // The LF is head white space, and the first formatting tag is the body's first content.
    QTest::newRow("misnested formatting in the head")
        << QByteArray("<head>\n<b>1<p>2</b>3</p>") << QByteArray("<b>1<p>2</b>3</p>")
        << QStringList{"head/head <head>", "space/head \\n"};
    QTest::newRow("table in the head")
        << QByteArray("<head><table>ft<tr><td>c</td></tr></table>")
        << QByteArray("<table>ft<tr><td>c</td></tr></table>") << QStringList{"head/head <head>"};
    // When the page ends with no body, the cut is the page's end, so `fromCut` is empty. A second
    // html tag in the head is still reported as an html part, in place head.
    QTest::newRow("second html tag")
        << QByteArray("<html data-a=1><head>\n<html lang=ar dir=rtl></head>") << QByteArray()
        << QStringList{"html/doc <html data-a=1>", "head/head <head>", "space/head \\n",
                       "html/head <html lang=ar dir=rtl>", "head/head </head>"};
    QTest::newRow("html tag across lines")
        << QByteArray("<HTML\n><head></head><body>") << QByteArray("<body>")
        << QStringList{"html/doc <HTML\\n>", "head/head <head>", "head/head </head>"};
    // "<?" opens a bogus comment up to the first '>', so an XML declaration reads as a comment.
    QTest::newRow("XML declaration and comments before html")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- a --><!--b-->\n<html>") << QByteArray()
        << QStringList{"comment/doc <?xml version=\"1.0\"?>",
                       "space/doc \\n",
                       "comment/doc <!-- a -->",
                       "comment/doc <!--b-->",
                       "space/doc \\n",
                       "html/doc <html>"};
    // "<!-->" and "<!--->" end at once. "--!>" ends a comment as "-->" does, while "--!-->" ends
    // at its own "-->".
    QTest::newRow("comments end as the standard ends them")
        << QByteArray("<!--><!---><!-- a --!><!-- b --!-->x") << QByteArray("x")
        << QStringList{"comment/doc <!-->", "comment/doc <!--->", "comment/doc <!-- a --!>",
                       "comment/doc <!-- b --!-->"};
    // An end tag before anything is dropped. A DOCTYPE that comes after it is dropped as well, as
    // the quirks cases below rely on.
    QTest::newRow("DOCTYPE after a stray end tag is dropped")
        << QByteArray("</p>\n<!DOCTYPE html><html><head><title>T</title></head><body>")
        << QByteArray("<body>")
        << QStringList{"ignored/doc </p>", "space/doc \\n",    "ignored/doc <!DOCTYPE html>",
                       "html/doc <html>",  "head/head <head>", "element/head <title>T</title>",
                       "head/head </head>"};
    QTest::newRow("DOCTYPE after the first tag is dropped")
        << QByteArray("<html><!DOCTYPE html><head>") << QByteArray()
        << QStringList{"html/doc <html>", "ignored/before <!DOCTYPE html>", "head/head <head>"};
    QTest::newRow("base and links")
        << QByteArray("<head><base href=\"/\"><link rel=stylesheet href=a.css></head><body>")
        << QByteArray("<body>")
        << QStringList{"head/head <head>", "element/head <base href=\"/\">",
                       "element/head <link rel=stylesheet href=a.css>", "head/head </head>"};
    // A frameset ends the head as a body tag does, and the LF before it stays in place after.
    QTest::newRow("HTML 4 frameset page")
        << QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">\n<html>"
                      "<head><title>F</title></head>\n<frameset cols=\"50%,50%\"><frame "
                      "src=a></frameset></html>")
        << QByteArray("<frameset cols=\"50%,50%\"><frame src=a></frameset></html>")
        << QStringList{"doctype/doc <!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 "
                       "Frameset//EN\">",
                       "space/doc \\n",
                       "html/doc <html>",
                       "head/head <head>",
                       "element/head <title>F</title>",
                       "head/head </head>",
                       "space/after \\n"};
    // With no html, head or body tag, the title still goes into an implied head. The first tag
    // that is not a head element is the cut.
    QTest::newRow("no body tag: the body's first content")
        << QByteArray("<!DOCTYPE html><title>T</title>\n<p>Hello") << QByteArray("<p>Hello")
        << QStringList{"doctype/doc <!DOCTYPE html>", "element/head <title>T</title>",
                       "space/head \\n"};
    QTest::newRow("no body tag and no body content")
        << QByteArray("<!DOCTYPE html><title>T</title>\n") << QByteArray()
        << QStringList{"doctype/doc <!DOCTYPE html>", "element/head <title>T</title>",
                       "space/head \\n"};
    // Inside a template, body and div are its content. The whole template up to its matching end
    // tag is one part.
    QTest::newRow("template holding body and div")
        << QByteArray("<head><template><body><div>x</div></template><meta name=a></head><body>")
        << QByteArray("<body>")
        << QStringList{"head/head <head>", "element/head <template><body><div>x</div></template>",
                       "element/head <meta name=a>", "head/head </head>"};
    // In svg, style is an ordinary element, so the first </template> ends the template. In HTML
    // content, style is raw text that hides it.
    QTest::newRow("template: a style in svg is no raw text")
        << QByteArray("<head><template><svg><style></template><title>T</title>") << QByteArray()
        << QStringList{"head/head <head>", "element/head <template><svg><style></template>",
                       "element/head <title>T</title>"};
    QTest::newRow("template: a style in HTML is raw text")
        << QByteArray("<template><style></template></style></template><title>T</title>")
        << QByteArray()
        << QStringList{"element/head <template><style></template></style></template>",
                       "element/head <title>T</title>"};
    // A textarea is escapable raw text and hides </template> until </textarea>.
    QTest::newRow("template: textarea")
        << QByteArray("<template><textarea></template></textarea></template><meta name=b>")
        << QByteArray()
        << QStringList{"element/head <template><textarea></template></textarea></template>",
                       "element/head <meta name=b>"};
    // End tags pair with the innermost template, so "c" and the outer end tag belong to the outer
    // element.
    QTest::newRow("nested templates")
        << QByteArray("<template>a<template>b</template>c</template><meta name=c>") << QByteArray()
        << QStringList{"element/head <template>a<template>b</template>c</template>",
                       "element/head <meta name=c>"};
    QTest::newRow("template: CDATA in svg")
        << QByteArray("<template><svg><![CDATA[</template>]]></svg></template><meta>")
        << QByteArray()
        << QStringList{"element/head <template><svg><![CDATA[</template>]]></svg></template>",
                       "element/head <meta>"};
    QTest::newRow("template: MathML text holds HTML")
        << QByteArray("<template><math><mi><style></template></style></template><meta>")
        << QByteArray()
        << QStringList{"element/head <template><math><mi><style></template></style></template>",
                       "element/head <meta>"};
    QTest::newRow("template: a paragraph breaks out of svg")
        << QByteArray("<template><svg><p><style></template></style></template><meta>")
        << QByteArray()
        << QStringList{"element/head <template><svg><p><style></template></style></template>",
                       "element/head <meta>"};
    // A template that is never closed runs to the page's end as one element, body tag included.
    QTest::newRow("template unclosed") << QByteArray("<template><div>x<body>") << QByteArray()
                                       << QStringList{"element/head <template><div>x<body>"};
    // Inside a column group, a style start tag is dropped and opens no raw text, so the first
    // </template> closes the template.
    QTest::newRow("template: a style in a column group is ignored")
        << QByteArray("<head><template><col><style></template><title>T</title></head><body>x")
        << QByteArray("<body>x")
        << QStringList{"head/head <head>", "element/head <template><col><style></template>",
                       "element/head <title>T</title>", "head/head </head>"};
    QTest::newRow("template: table parts at an integration point are ignored")
        << QByteArray("<head><template><svg><desc><tbody></desc><style></template><title>T</title>"
                      "</head><body>x")
        << QByteArray("<body>x")
        << QStringList{"head/head <head>",
                       "element/head <template><svg><desc><tbody></desc><style></template>",
                       "element/head <title>T</title>", "head/head </head>"};
    // Foreign content must still be recognised under 300 levels of div, so style in svg opens no
    // raw text.
    const QByteArray deepDivs = QByteArray("<div>").repeated(300);
    QTest::newRow("template: svg under 300 divs still holds no raw text")
        << "<head><template>" + deepDivs + "<svg><style></template><title>T</title></head><body>x"
        << QByteArray("<body>x")
        << QStringList{"head/head <head>",
                       "element/head <template>" + deepDivs + "<svg><style></template>",
                       "element/head <title>T</title>", "head/head </head>"};
    // The color attribute is found even as the seventeenth, and a font with color leaves svg. The
    // CDATA then reads as a bogus comment ending at its first '>', and the </template> after it
    // closes the template.
    QTest::newRow("template: font's colour past sixteen attributes leaves svg")
        << QByteArray(
               "<head><template><svg><font a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 a13 a14 "
               "a15 color=red><![CDATA[ > </template><!-- ]]> -->x")
        << QByteArray("x")
        << QStringList{
               "head/head <head>",
               "element/head <template><svg><font a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 "
               "a13 a14 a15 color=red><![CDATA[ > </template>",
               "comment/head <!-- ]]> -->"};
    // "Text/HTML" matches in any case and past sixteen attributes. It makes annotation-xml hold
    // HTML, where style is raw text that hides </template> until </style>.
    QTest::newRow("template: annotation-xml's encoding past sixteen attributes holds HTML")
        << QByteArray("<head><template><math><annotation-xml a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 "
                      "a12 a13 a14 a15 encoding=Text/HTML><style></template><p>x</style></template>"
                      "<title>T</title></head><body>")
        << QByteArray("<body>")
        << QStringList{"head/head <head>",
                       "element/head <template><math><annotation-xml a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 "
                       "a10 a11 a12 a13 a14 a15 encoding=Text/HTML><style></template><p>x</style>"
                       "</template>",
                       "element/head <title>T</title>", "head/head </head>"};
    // In svg a CDATA section runs to "]]>", hiding both the '>' and the </template> inside it.
    QTest::newRow("template: a CDATA section in svg hides '>' and </template>")
        << QByteArray("<template><svg><![CDATA[a>b</template>]]></svg></template><meta>x")
        << QByteArray("x")
        << QStringList{"element/head <template><svg><![CDATA[a>b</template>]]></svg></template>",
                       "element/head <meta>"};
    // </p> in svg leaves foreign content, so the CDATA is a bogus comment ending at its first '>'.
    // The space after </template> is head white space, and the cut falls on "]]>".
    QTest::newRow("template: </p> breaks out of svg")
        << QByteArray("<template><svg></p><![CDATA[ > </template> ]]></template><meta>x")
        << QByteArray("]]></template><meta>x")
        << QStringList{"element/head <template><svg></p><![CDATA[ > </template>", "space/head  "};
    // The same happens in HTML content: the section stops at the first '>', and the "]]>" that
    // follows is body text.
    QTest::newRow("template: CDATA in HTML content is a comment up to the first '>'")
        << QByteArray("<template><![CDATA[ a > </template> ]]></template><meta>x")
        << QByteArray("]]></template><meta>x")
        << QStringList{"element/head <template><![CDATA[ a > </template>", "space/head  "};
    // Each hidden "<body>" sits in a different construct: a comment, script data, style raw text,
    // title RCDATA and a quoted attribute value. None of them ends the head.
    QTest::newRow("body inside comment, script, style, title, attribute")
        << QByteArray("<head><!--<body>--><script>var b='<body>'</script><style>/*<body>*/"
                      "</style><title><body></title><meta content=\"<body>\"></head><body>")
        << QByteArray("<body>")
        << QStringList{"head/head <head>",
                       "comment/head <!--<body>-->",
                       "element/head <script>var b='<body>'</script>",
                       "element/head <style>/*<body>*/</style>",
                       "element/head <title><body></title>",
                       "element/head <meta content=\"<body>\">",
                       "head/head </head>"};
    // "<!--<script>" inside a script puts it in double-escaped data. The first </script> only
    // leaves that state, and the second one closes the element.
    QTest::newRow("script data escapes")
        << QByteArray("<head><script><!--<script></script>--></script><meta name=d></head><body>")
        << QByteArray("<body>")
        << QStringList{"head/head <head>", "element/head <script><!--<script></script>--></script>",
                       "element/head <meta name=d>", "head/head </head>"};
    // The '/' does not close a script. It stays raw text to the page's end, so no cut falls inside
    // the page.
    QTest::newRow("self-closing script reads on")
        << QByteArray("<head><script src=x /></head><body>") << QByteArray()
        << QStringList{"head/head <head>", "element/head <script src=x "
                                           "/></head><body>"};
    // A quoted value may hold '>', so the tag runs to the '>' after the closing quote.
    QTest::newRow("quoted value holds '>'")
        << QByteArray("<head><meta content=\"a>b\"><body>") << QByteArray("<body>")
        << QStringList{"head/head <head>", "element/head <meta content=\"a>b\">"};
    // A tag cut off by the end of the page is ignored but is still a part, so the tiling reaches
    // every byte.
    QTest::newRow("end of page inside a tag")
        << QByteArray("<head><meta name=\"a") << QByteArray()
        << QStringList{"head/head <head>", "ignored/head <meta name=\"a"};
    QTest::newRow("end of page inside a comment")
        << QByteArray("<head><!-- x") << QByteArray()
        << QStringList{"head/head <head>", "comment/head <!-- x"};
    // A script cut off by the end of the page keeps its element kind, body tag included.
    QTest::newRow("end of page inside a script")
        << QByteArray("<head><script>x<body>") << QByteArray()
        << QStringList{"head/head <head>", "element/head <script>x<body>"};
    // The quote opened in the end tag's attribute is never closed, so the whole title through the
    // page's end is one element.
    QTest::newRow("end of page inside an end tag of a title")
        << QByteArray("<title>x</title a=\">") << QByteArray()
        << QStringList{"element/head <title>x</title a=\">"};
    // The lengths 14 and 7 keep the NUL inside the strings. A NUL is not white space, so it starts
    // the body, and the LF before it stays in the head.
    QTest::newRow("NUL starts the body")
        << QByteArray("<head>\n\0<meta>", 14) << QByteArray("\0<meta>", 7)
        << QStringList{"head/head <head>", "space/head \\n"};
    // U+2028 is not HTML white space, so its three bytes start the body.
    QTest::newRow("line separator starts the body")
        << QByteArray("<head>\xE2\x80\xA8<meta>") << QByteArray("\xE2\x80\xA8<meta>")
        << QStringList{"head/head <head>"};
    // "</>" yields no tag and is dropped. "<!x>" and "</ x>" read as bogus comments that run to
    // the first '>'.
    QTest::newRow("what a tokeniser gives no tag")
        << QByteArray("<head></><!x></ x><title>t</title>") << QByteArray()
        << QStringList{"head/head <head>", "ignored/head </>", "comment/head <!x>",
                       "comment/head </ x>", "element/head <title>t</title>"};
    // A second head tag and stray end tags are dropped. Those after the first </head> are reported
    // in place after.
    QTest::newRow("tags a browser drops")
        << QByteArray("<head>\n</div><head></head></head></template><body>") << QByteArray("<body>")
        << QStringList{"head/head <head>",         "space/head \\n",    "ignored/head </div>",
                       "ignored/head <head>",      "head/head </head>", "ignored/after </head>",
                       "ignored/after </template>"};
    // A meta after </head> is put back into the head, so its place is head between parts in place
    // after.
    QTest::newRow("head elements after the head go into it")
        << QByteArray("<head></head>\n<!--c--><meta name=e>\n<body>") << QByteArray("<body>")
        << QStringList{"head/head <head>",       "head/head </head>",          "space/after \\n",
                       "comment/after <!--c-->", "element/head <meta name=e>", "space/after \\n"};
    // A noscript after the head is not put back into it; it starts the body.
    QTest::newRow("noscript after the head starts the body")
        << QByteArray("<head></head><noscript><meta></noscript>")
        << QByteArray("<noscript><meta></noscript>")
        << QStringList{"head/head <head>", "head/head </head>"};
    // </html> after the head is where the body starts, so the meta after it is body content.
    QTest::newRow("end html tag starts the body")
        << QByteArray("<head></head></html><meta>") << QByteArray("</html><meta>")
        << QStringList{"head/head <head>", "head/head </head>"};
    // A '<' not followed by a letter, '!', '/' or '?' opens nothing and is text, which starts the
    // body.
    QTest::newRow("'<' that opens nothing is text")
        << QByteArray("<head>< 3 <meta>") << QByteArray("< 3 <meta>")
        << QStringList{"head/head <head>"};
    QTest::newRow("'</' at the end is text")
        << QByteArray("<head></") << QByteArray("</") << QStringList{"head/head <head>"};
    // Outside foreign content, "<![CDATA[" opens a bogus comment ending at the first '>'. The
    // "]]>" that remains is body text.
    QTest::newRow("CDATA outside foreign content is a comment")
        << QByteArray("<head><![CDATA[<body>]]><meta>") << QByteArray("]]><meta>")
        << QStringList{"head/head <head>", "comment/head <![CDATA[<body>"};
    // Before any head, </head> makes an implied head and closes it, so the meta after it is put
    // back into that head.
    QTest::newRow("before head, </head> makes the head")
        << QByteArray("</head><meta>") << QByteArray()
        << QStringList{"head/head </head>", "element/head <meta>"};
}

void TestHeadLayout::partsAndCut()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, fromCut);
    QFETCH(QStringList, parts);

    const HeadLayout layout = readHeadLayout(readerOf(page));
    QCOMPARE(layout.outcome, HeadLayout::Outcome::Complete);
    QCOMPARE(describe(page, layout), parts);
    QCOMPARE(page.mid(layout.cut), fromCut);
    checkTiling(layout);
    // `findHeadEnd`, which gives only the cut, must agree with the full reading.
    QCOMPARE(findHeadEnd(readerOf(page)), std::optional<qint64>(layout.cut));
}

void TestHeadLayout::attributesAsTheTokeniserKeepsThem()
{
    // A repeated name, in any case, keeps only the first, so A=2 is dropped and five attributes
    // remain, not six. A lone '/' between attributes is skipped, and "e =f" keeps its space in the
    // raw span.
    const QByteArray page = "<meta a=1 A=2 b='x>y' c=\"&amp;&#65;&#x42;&nbsp;&copy;\" d / e =f>";
    const HeadLayout layout = readHeadLayout(readerOf(page));
    QCOMPARE(layout.items.size(), 1);
    const QList<MarkupAttribute> attributes = layout.items[0].attributes;
    QCOMPARE(attributes.size(), 4 + 1);
    const QList<QByteArray> names = {"a", "b", "c", "d", "e"};
    // References in values are decoded into UTF-8 bytes as this row shows, while raw spans keep
    // the bytes as written.
    const QList<QByteArray> values = {"1", "x>y", "&AB\xC2\xA0&copy;", "", "f"};
    const QList<QByteArray> raws = {"a=1", "b='x>y'", "c=\"&amp;&#65;&#x42;&nbsp;&copy;\"", "d",
                                    "e =f"};
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        QCOMPARE(attributes[i].name, names[i]);
        QCOMPARE(attributes[i].value, values[i]);
        QCOMPARE(bytesOf(page, attributes[i].raw), raws[i]);
    }
}

void TestHeadLayout::htmlTagsMergeTheirAttributes()
{
    // The html tag inside the head adds only the names the first html tag lacks.
    const QByteArray page = "<html data-a=1 lang=en><head><html lang=ar dir=rtl></head>";
    QList<QByteArray> merged;
    for (const MarkupAttribute &attribute : htmlElementAttributes(readHeadLayout(readerOf(page))))
        merged << attribute.name + '=' + attribute.value;
    // lang=ar is dropped because lang=en came first, and dir=rtl is appended after the first tag's
    // attributes.
    QCOMPARE(merged, (QList<QByteArray>{"data-a=1", "lang=en", "dir=rtl"}));
}

void TestHeadLayout::contentOfTextElements()
{
    // The content is the bytes between the start and end tags, with references not decoded. An end
    // tag with a space before '>' still closes the title.
    const QByteArray page = "<title>T &amp; U</title ><script>s</script><meta><template><b>x</b>"
                            "</template><style>";
    const HeadLayout layout = readHeadLayout(readerOf(page));
    QStringList contents;
    for (const HeadItem &item : layout.items)
        contents << item.tagName + ':' + bytesOf(page, item.content);
    // The meta has empty content. So does the style left open at the page's end, whose span still
    // runs to that end.
    QCOMPARE(contents,
             (QStringList{"title:T &amp; U", "script:s", "meta:", "template:<b>x</b>", "style:"}));
}

void TestHeadLayout::propertiesHold_data()
{
    QTest::addColumn<QByteArray>("page");
    const QList<QByteArray> pages = propertyPages();
    // Rows are named by index into `propertyPages`.
    for (qsizetype i = 0; i < pages.size(); ++i)
        QTest::addRow("page %d", int(i)) << pages[i];
}

void TestHeadLayout::propertiesHold()
{
    QFETCH(QByteArray, page);
    const HeadLayout layout = readHeadLayout(readerOf(page));
    QCOMPARE(layout.outcome, HeadLayout::Outcome::Complete);
    checkTiling(layout);
    QCOMPARE(findHeadEnd(readerOf(page)), std::optional<qint64>(layout.cut));
    // The layout must not depend on where pieces end, and must come out equal in pieces of 1, 7
    // and 64 bytes.
    for (const qint64 pieceSize : {1, 7, 64})
        QCOMPARE(readHeadLayout(readerInPieces(page, pieceSize)), layout);
}

void TestHeadLayout::pastTheLimitTheCutIsStillFound()
{
    QByteArray page = "<head>";
    // A thousand meta lines of about twenty bytes each put the cut far beyond the 500-byte limit.
    for (int i = 0; i < 1000; ++i)
        page += "<meta name=n" + QByteArray::number(i) + ">\n";
    page += "<body>";
    const HeadLayout whole = readHeadLayout(readerOf(page));
    // Past the limit, parts stop being collected but the search for the cut goes on. The outcome
    // says the head was too large, and the cut is the same as in the whole reading.
    const HeadLayout limited = readHeadLayout(readerOf(page), 500);
    QCOMPARE(limited.outcome, HeadLayout::Outcome::TooLarge);
    QCOMPARE(limited.cut, whole.cut);
    QCOMPARE(page.mid(limited.cut), QByteArray("<body>"));
    QVERIFY(!limited.items.isEmpty());
    QVERIFY(limited.items.constLast().span.end <= 500);
    // The parts kept are exactly the first ones of the whole reading, each ending by byte 500.
    QCOMPARE(limited.items, whole.items.first(limited.items.size()));
    checkTiling(limited);
}

void TestHeadLayout::aTableClosesAParagraphOutsideQuirksMode_data()
{
    QTest::addColumn<QByteArray>("doctype");
    QTest::addColumn<QByteArray>("fromCut");
    // Closed, the paragraph lets </desc> close desc, and the svg allows the CDATA section that
    // hides the first </template>; left open in quirks mode, it keeps </desc> from closing.
    const QByteArray standards = "x";
    // In quirks mode the cut falls on the second paragraph, whose text, "]]>", </template> and
    // meta are body content.
    const QByteArray quirks = "<p>y ]]></template><meta>x";
    // Limited quirks, like the HTML 4.01 Transitional DOCTYPE with its system identifier, behaves
    // as standards mode here. Only full quirks keeps the paragraph open.
    QTest::newRow("HTML5") << QByteArray("<!DOCTYPE html>") << standards;
    QTest::newRow("in any case, after a comment")
        << QByteArray("<!-- c --><!doctype HTML>") << standards;
    QTest::newRow("no white space before the name") << QByteArray("<!DOCTYPEhtml>") << standards;
    QTest::newRow("legacy-compat")
        << QByteArray("<!DOCTYPE html SYSTEM \"about:legacy-compat\">") << standards;
    QTest::newRow("HTML 4.01 Transitional with its system identifier (limited quirks)")
        << QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                      "\"http://www.w3.org/TR/html4/loose.dtd\">")
        << standards;
    QTest::newRow("any identifiers, single-quoted")
        << QByteArray("<!DOCTYPE html PUBLIC 'x' 'y'>") << standards;
    QTest::newRow("text after the system identifier")
        << QByteArray("<!DOCTYPE html SYSTEM \"x\" junk>") << standards;
    // With no DOCTYPE at all, the page is in quirks mode.
    QTest::newRow("none") << QByteArray() << quirks;
    QTest::newRow("after a stray end tag") << QByteArray("</p><!DOCTYPE html>") << quirks;
    QTest::newRow("HTML 4.01 Transitional alone")
        << QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">")
        << quirks;
    QTest::newRow("HTML 2.0, a public identifier that starts the list's")
        << QByteArray("<!DOCTYPE html PUBLIC \"-//IETF//DTD HTML 2.0//EN\">") << quirks;
    QTest::newRow("the public identifier HTML, in any case")
        << QByteArray("<!DOCTYPE html PUBLIC \"html\">") << quirks;
    QTest::newRow("IBM's system identifier")
        << QByteArray("<!DOCTYPE html SYSTEM "
                      "\"http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd\">")
        << quirks;
    // A name other than html, a NUL in the name, a missing name, a keyword without its identifier,
    // or a word that is no keyword all give quirks.
    QTest::newRow("another name") << QByteArray("<!DOCTYPE svg>") << quirks;
    QTest::newRow("a NUL in the name") << QByteArray("<!DOCTYPE h\0tml>", 16) << quirks;
    QTest::newRow("no name") << QByteArray("<!DOCTYPE>") << quirks;
    QTest::newRow("a keyword without an identifier")
        << QByteArray("<!DOCTYPE html PUBLIC>") << quirks;
    QTest::newRow("a word that is no keyword") << QByteArray("<!DOCTYPE html x>") << quirks;
}

void TestHeadLayout::aTableClosesAParagraphOutsideQuirksMode()
{
    QFETCH(QByteArray, doctype);
    QFETCH(QByteArray, fromCut);
    // The same template follows each DOCTYPE; the bytes from the cut show which mode was chosen.
    const QByteArray page = doctype + "<template><svg><desc><p><table></table></desc>"
                                      "<![CDATA[ > </template><p>y ]]></template><meta>x";
    const HeadLayout layout = readHeadLayout(readerOf(page));
    QCOMPARE(page.mid(layout.cut), fromCut);
    QCOMPARE(findHeadEnd(readerOf(page)), std::optional<qint64>(layout.cut));
}

void TestHeadLayout::deepNestingInATemplateIsReadWhole_data()
{
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::newRow("div") << QByteArray("<div>") << QByteArray("</div>");
    QTest::newRow("svg g") << QByteArray("<svg><g>") << QByteArray("</g></svg>");
    QTest::newRow("template") << QByteArray("<template>") << QByteArray("</template>");
}

// No depth limit changes where a template ends: every level is followed.
void TestHeadLayout::deepNestingInATemplateIsReadWhole()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    // Five thousand levels of each kind. The template must end at its own end tag, with the meta
    // as the second and last part.
    const QByteArray element =
        "<template>" + open.repeated(5000) + close.repeated(5000) + "</template>";
    const QByteArray page = element + "<meta><body>";
    const HeadLayout layout = readHeadLayout(readerOf(page));
    QCOMPARE(layout.outcome, HeadLayout::Outcome::Complete);
    QCOMPARE(page.mid(layout.cut), QByteArray("<body>"));
    QCOMPARE(layout.items.size(), 2);
    // The first part ends exactly where the template does, so every level was closed in order.
    QCOMPARE(layout.items[0].span.end, element.size());
    QCOMPARE(findHeadEnd(readerOf(page)), std::optional<qint64>(layout.cut));
}

void TestHeadLayout::readFailureIsReported()
{
    // Every read fails with EIO, starting with the first.
    const ReadAt failing = [](qint64, char *, qint64) -> qint64 {
        errno = EIO;
        return -1;
    };
    // `readHeadLayout` reports the failure in its outcome, and `findHeadEnd` returns no cut.
    QCOMPARE(readHeadLayout(failing).outcome, HeadLayout::Outcome::ReadFailed);
    QCOMPARE(findHeadEnd(failing), std::nullopt);
}

TEST_MAIN(TestHeadLayout, Core)
#include "tst_headlayout.moc"
