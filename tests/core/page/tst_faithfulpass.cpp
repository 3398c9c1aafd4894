// SPDX-License-Identifier: GPL-3.0-or-later
// A pass with no change: the user chooses a page, presses Next on every step without typing and
// applies the preview. The page must come out as the wizard writes a head, and otherwise as it
// was: nothing the browser reads from it lost, moved or doubled, and a second pass changes nothing.
#include "FileFixtures.h"
#include "MemoryReader.h"
#include "NoChangePass.h"
#include "TestMain.h"
#include "encoding/TextEncoding.h"
#include "markup/HeadLayout.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace tovrell;

namespace {

// Text written with LF line breaks, as the written page has them: CR LF.
QByteArray crlf(QByteArray text)
{
    // The text is taken by value and changed in place, each LF becoming CR LF. Callers therefore
    // pass text whose breaks are LF alone; an existing CR LF would turn into CR CR LF.
    return text.replace("\n", "\r\n");
}

// The page's line breaks as the written page has them: every CR LF, lone CR and lone LF a CR LF.
QByteArray normalisedBreaks(QByteArray text)
{
    // CR LF is folded to LF first, so it is not counted as two breaks. Then each lone CR becomes
    // LF, and crlf turns every LF into CR LF: "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
    return crlf(text.replace("\r\n", "\n").replace('\r', '\n'));
}

// The lines the wizard writes for a page that names no robots choice, up to its title.
QByteArray wizardLines(const QByteArray &charset)
{
    // Three lines with LF breaks, ready for crlf: the Generator line, a Robots line of index,
    // follow, and the Content-Type line naming the given charset. In the rows below they sit
    // between <HEAD> and <TITLE>.
    return "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\n"
           "<META NAME=\"Robots\" CONTENT=\"index, follow\">\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
           charset + "\">\n";
}

// A third-party tracking snippet: a comment, a script and a noscript holding an img, with a
// comment at the end. The row using it expects these bytes after <TITLE>, unchanged except for CR
// LF breaks.
const QByteArray MetaPixel = "<!-- Meta Pixel Code -->\n"
                             "<script>\n"
                             "!function(f,b,e,v,n,t,s)\n"
                             "{if(f.fbq)return;n=f.fbq=function(){n.callMethod?\n"
                             "n.callMethod.apply(n,arguments):n.queue.push(arguments)};\n"
                             "if(!f._fbq)f._fbq=n;n.push=n;n.loaded=!0;n.version='2.0';\n"
                             "n.queue=[];t=b.createElement(e);t.async=!0;\n"
                             "t.src=v;s=b.getElementsByTagName(e)[0];\n"
                             "s.parentNode.insertBefore(t,s)}(window, document,'script',\n"
                             "'https://connect.facebook.net/en_US/fbevents.js');\n"
                             "fbq('init', '1');\n"
                             "fbq('track', 'PageView');\n"
                             "</script>\n"
                             "<noscript><img height=\"1\" width=\"1\" style=\"display:none\"\n"
                             "src=\"https://www.facebook.com/tr?id=1&ev=PageView&noscript=1\"\n"
                             "/></noscript>\n"
                             "<!-- End Meta Pixel Code -->";

// Another tracking snippet. Its script holds "j < document.scripts.length", and its noscript holds
// a div around an img; the row using it expects it back whole, after the title.
const QByteArray YandexMetrika =
    "<!-- Yandex.Metrika counter -->\n"
    "<script type=\"text/javascript\" >\n"
    "   (function(m,e,t,r,i,k,a){m[i]=m[i]||function(){(m[i].a=m[i].a||[]).push(arguments)};\n"
    "   m[i].l=1*new Date();\n"
    "   for (var j = 0; j < document.scripts.length; j++) {if (document.scripts[j].src === r) "
    "{ return; }}\n"
    "   k=e.createElement(t),a=e.getElementsByTagName(t)[0],k.async=1,k.src=r,"
    "a.parentNode.insertBefore(k,a)})\n"
    "   (window, document, \"script\", \"https://mc.yandex.ru/metrika/tag.js\", \"ym\");\n"
    "\n"
    "   ym(1, \"init\", {\n"
    "        clickmap:true,\n"
    "        trackLinks:true,\n"
    "        accurateTrackBounce:true\n"
    "   });\n"
    "</script>\n"
    "<noscript><div><img src=\"https://mc.yandex.ru/watch/1\" style=\"position:absolute; "
    "left:-9999px;\" alt=\"\" /></div></noscript>\n"
    "<!-- /Yandex.Metrika counter -->";

// The parts of the generated heads, in UTF-8: META of every kind the wizard writes and others,
// scripts and styles holding tags, what ends a head early and what a browser ignores there.
const QList<QByteArray> &generatedParts()
{
    // Built once, on the first call. The two entries built with explicit lengths, 20 and 1, keep
    // their NUL bytes, which a plain literal would cut off. The mix covers replaced and kept META,
    // several titles, script and style text holding tags, noscript, template, misnested and table
    // markup, stray text, lone line breaks, a doctype, html and head tags, </head> and a base.
    static const QList<QByteArray> parts = {
        "<meta name=\"description\" content=\"Описание страницы\">",
        "<META NAME=Keywords CONTENT=\"ключ, слово\">",
        "<meta name=author content='Иван Петров'>",
        "<meta name=\"reply-to\" content=\"ivan@example.com\">",
        "<meta name=\"generator\" content=\"Tovrell 1.0\">",
        "<meta name=generator content=\"Другой 2\">",
        "<meta name=\"robots\" content=\"noindex, follow\">",
        "<meta name=robots content=all>",
        "<meta http-equiv=\"refresh\" content=\"30; url=next.html\">",
        "<meta http-equiv=Pragma content=no-cache>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html\">",
        "<meta name=\"viewport\" content=\"width=device-width\">",
        "<meta property=\"og:title\" content=\"Заголовок &amp; &quot;кавычки&quot;\">",
        "<link rel=stylesheet href=\"стиль.css\">",
        "<title>Заголовок &mdash; &lt;x&gt;</title>",
        "<title>\nДругой\n</title>",
        "<script>var s = \"<body>\" + '</head>';</script>",
        "<script>\r\nif (a < b) document.write(\"<body class=x>\");\r\n</script>",
        "<script>a = '\u2028\u2029';</script>",
        QByteArray("<script>x\0y</script>", 20),
        "<style>\nbody { color: red } /* <body> */\r.a > .b {}\n</style>",
        "<noscript><img height=\"1\" width=\"1\" "
        "src=\"https://example.com/p?a=1&b=2\"/></noscript>",
        "<noscript><body class=x></noscript>",
        "<template><body><div>шаблон</div></body></template>",
        "<svg><title>x</title></svg>",
        "<b>1<p>2</b>3</p>",
        "<i><b>x</i></b>",
        "<table>ft<tr><td>c</td></tr></table>",
        "stray text",
        "Текст",
        "&amp; &#1058;",
        "<!-- комментарий -->",
        "<!-- <body> -->",
        "\u2028",
        QByteArray("\0", 1),
        "\r",
        "\n",
        "\r\n",
        "  ",
        "<!DOCTYPE html>",
        "<html lang=ru data-a=\"1\">",
        "<HTML\n>",
        "<head id=h>",
        "<head>",
        "</head>",
        "<base href=\"http://example.com/\">",
    };
    return parts;
}

// Where the layout's parts fail to cover the bytes in front of its cut once each, in order;
// empty when they do.
QString tilingFault(const HeadLayout &layout)
{
    // Explains why a layout fails to tile, or returns an empty string if it does. The layout must
    // be read whole, each item must start where the previous one ended and be non-empty, and the
    // last must end at the cut. Items [0,6) and [6,20) with cut 20 give an empty result; [0,6)
    // then [7,20) gives "a part at 7-20, expected from 6".
    if (layout.outcome != HeadLayout::Outcome::Complete)
        return QStringLiteral("not read whole");
    qint64 at = 0;
    for (const HeadItem &item : layout.items) {
        // The end <= at test catches an empty or backwards span, so a zero-length part cannot
        // count as covering anything.
        if (item.span.begin != at || item.span.end <= at)
            return QStringLiteral("a part at %1-%2, expected from %3")
                .arg(item.span.begin)
                .arg(item.span.end)
                .arg(at);
        at = item.span.end;
    }
    return at == layout.cut
               ? QString()
               : QStringLiteral("the parts end at %1, the cut is at %2").arg(at).arg(layout.cut);
}

// The three ways a generated page is encoded and announced.
enum class Flavour
{
    Windows1251, // declared in a meta charset
    Utf8Declared,
    Utf8Undeclared, // told by its Cyrillic text alone
};

// A page whose head is a seeded random mix of the parts, in the flavour's encoding.
QByteArray generatedPage(quint32 seed, Flavour flavour)
{
    const QList<QByteArray> &parts = generatedParts();
    QRandomGenerator random(seed);
    // The charset declaration, if any, goes first, ahead of every random part.
    QByteArray page = flavour == Flavour::Windows1251    ? "<meta charset=windows-1251>"
                      : flavour == Flavour::Utf8Declared ? "<meta charset=utf-8>"
                                                         : "";
    // bounded(1, 15) excludes 15, so a head has 1 to 14 parts; the same part may be drawn more
    // than once.
    const int count = random.bounded(1, 15);
    for (int i = 0; i < count; ++i)
        page += parts[random.bounded(int(parts.size()))];
    // Every page gets the same closing, with its own "</head>". A part that ends the head early
    // therefore leaves this tail in the body.
    page += "\n</head>\n<body>\n<p>Тело страницы</p>\n</body>\n</html>\n";
    // The page is built in UTF-8 and recoded whole, so its Cyrillic parts become Windows-1251
    // bytes, matching the charset declared at its start.
    if (flavour == Flavour::Windows1251)
        return TextEncoding::windows1251().encode(QString::fromUtf8(page));
    return page;
}

} // namespace

// Checks that a pass with no change writes the exact expected bytes, and that any page keeps its
// body and reaches a fixed point.
class TestFaithfulPass : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row and replaces the previous folder. The old QTemporaryDir is destroyed
    // and by default removes its files, so every row starts from an empty folder.
    void init();

    void writesWhatTheBrowserRead_data();
    void writesWhatTheBrowserRead();
    void passKeepsThePage_data();
    void passKeepsThePage();

private:
    // The page after a pass with no change over `before`.
    QByteArray afterPass(const QByteArray &before);

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestFaithfulPass::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Writes the page to page.html in the row's folder and runs the pass over it. On failure it
// returns a "<not written: …>" marker holding the reason; the marker cannot match an expected
// page, so the comparison fails and prints that reason.
QByteArray TestFaithfulPass::afterPass(const QByteArray &before)
{
    const QString path = m_folder->filePath(QStringLiteral("page.html"));
    fixtures::writeFile(path, before);
    const QString failure = nochange::passWithNoChange(path);
    return failure.isEmpty() ? fixtures::readFile(path) : "<not written: " + failure.toUtf8() + '>';
}

// Each row pairs a page with the exact bytes a pass must write. In these rows the wizard writes
// <HTML>, <HEAD>, its own lines, <TITLE>, the kept elements and </HEAD>, and the rest of the page
// follows as it stood, all with CR LF breaks. Pages here that declare no charset get the
// Windows-1251 lines.
void TestFaithfulPass::writesWhatTheBrowserRead_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("written");

    const QByteArray windows1251Lines = wizardLines("windows-1251");
    const QByteArray utf8Lines = wizardLines("utf-8");

    // The doctype stays first, the page's lowercase html and head tags give way to the wizard's,
    // and the snippet, its img and "</noscript>" included, follows the title unchanged.
    QTest::newRow("Meta Pixel: the noscript's img and </noscript> kept, the body after it")
        << "<!DOCTYPE html>\n<html>\n<head>\n<title>P</title>\n" + MetaPixel +
               "\n</head>\n<body>\n<p>b</p>\n</body>\n</html>\n"
        << crlf("<!DOCTYPE html>\n<HTML>\n<HEAD>\n" + windows1251Lines + "<TITLE>P</TITLE>\n" +
                MetaPixel + "\n</HEAD>\n<body>\n<p>b</p>\n</body>\n</html>\n");
    // The noscript's div must come back inside it, whole, and the body must start only after the
    // snippet.
    QTest::newRow("Yandex.Metrika: the noscript's div kept whole, the body after it")
        << "<html><head><title>M</title>\n" + YandexMetrika + "\n</head><body>b</body></html>"
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines + "<TITLE>M</TITLE>\n" + YandexMetrika +
                "\n</HEAD>\n<body>b</body></html>");
    // The <body class=x> inside the noscript does not start the body. The noscript is kept after
    // the title, and the page's real <body> follows.
    QTest::newRow("<body> inside a head noscript stays inside it")
        << QByteArray("<html><head><noscript><body class=x></noscript><title>T</title></head>"
                      "<body>b</body>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n<noscript><body class=x></noscript>\n</HEAD>\n<body>b</body>");
    // The <b> ends the head, so only the title is written before the wizard's </HEAD>. The
    // misnested markup and the page's own "</head>" follow once, as written.
    QTest::newRow("misnested formatting tags start the body: written once")
        << QByteArray("<head><title>T</title><b>1<p>2</b>3</p></head><body>x")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n</HEAD>\n<b>1<p>2</b>3</p>"
                "</head><body>x");
    // A table likewise ends the head. The page's bytes from "<table>" on follow unchanged, so
    // repeated passes do not make the page grow.
    QTest::newRow("a table starts the body: no growth")
        << QByteArray("<head><title>T</title><table>ft<tr><td>c</td></tr></table></head><body>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n</HEAD>\n"
                "<table>ft<tr><td>c</td></tr></table></head><body>");
    // The wizard's </HEAD> goes in front of the stray text. The page's own "</head>" stays in the
    // body part as written, rather than being written a second time.
    QTest::newRow("stray text starts the body: no second </HEAD>")
        << QByteArray("<html><head><title>T</title>stray text</head><body>x</body></html>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n</HEAD>\nstray text</head><body>x</body></html>");
    // The second html tag's attributes are appended after the first's, in order, on the single
    // HTML tag.
    QTest::newRow("a second html tag's attributes join the first's")
        << QByteArray("<html data-a=1><head><html lang=ar dir=rtl><title>T</title></head><body>")
        << crlf("<HTML data-a=1 lang=ar dir=rtl>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n</HEAD>\n<body>");
    // The line and paragraph separator bytes in the script are copied exactly as the page has
    // them. The utf-8 meta charset gives UTF-8 lines and is itself replaced by the Content-Type
    // line.
    QTest::newRow("line and paragraph separators in a kept script: the page's bytes")
        << QByteArray("<html><head><meta charset=utf-8><script>var s='a\xE2\x80\xA8"
                      "b\xE2\x80\xA9';</script></head><body>x")
        << crlf("<HTML>\n<HEAD>\n" + utf8Lines +
                "<script>var s='a\xE2\x80\xA8"
                "b\xE2\x80\xA9';</script>\n</HEAD>\n<body>x");
    // Line breaks inside head tags vanish along with the tags, which the wizard rewrites. Tags
    // from <BODY onward keep their break before '>', now as CR LF.
    QTest::newRow("DocBook's tags broken before their '>': <HTML> on one line")
        << QByteArray("<HTML\n><HEAD\n><TITLE\n>T</TITLE\n><META\nNAME=\"GENERATOR\"\nCONTENT="
                      "\"Modular DocBook HTML Stylesheet Version 1.79\"></HEAD\n><BODY\n>x</BODY\n>"
                      "</HTML\n>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n</HEAD>\n<BODY\n>x</BODY\n></HTML\n>");
    // A lone CR, a CR LF and a LF inside kept style and script text each become one CR LF.
    QTest::newRow("line breaks in a kept script and style become CR LF")
        << QByteArray("<head><style>\na{}\rb{}\r\n</style><script>\nx()\n</script></head><body>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<style>\na{}\nb{}\n</style>\n<script>\nx()\n</script>\n</HEAD>\n<body>");
    // The XML declaration, both comments and the doctype stay in order above the html tag, which
    // keeps its xmlns and lower case. The wizard writes lowercase head, meta and title lines, each
    // META closed with " />".
    QTest::newRow("XHTML: XML declaration first, comments and doctype above <html>, XML lines")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- a -->\n"
                      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<!-- b -->\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title>"
                      "</head><body>x</body></html>")
        << crlf("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- a -->\n"
                "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<!-- b -->\n"
                "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                "<meta name=\"Generator\" content=\"Tovrell 1.0\" />\n"
                "<meta name=\"Robots\" content=\"index, follow\" />\n"
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" "
                "/>\n<title>T</title>\n</head>\n<body>x</body></html>");
    // The base element is written straight after <HEAD>, ahead of the Refresh line and the
    // wizard's other lines; the refresh content stays as the page has it.
    QTest::newRow("a kept <base> right after <HEAD>, in front of the Refresh line")
        << QByteArray("<html><head><meta http-equiv=refresh content=\"5; url=next.html\">"
                      "<title>T</title><base href=\"http://example.com/docs/\"></head><body>")
        << crlf("<HTML>\n<HEAD>\n<base href=\"http://example.com/docs/\">\n"
                "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"5; url=next.html\">\n" +
                windows1251Lines + "<TITLE>T</TITLE>\n</HEAD>\n<body>");
    // With this 900-byte description, the Content-Type line moves to the front, ahead of base and
    // Refresh. Generator, Description and Robots follow, in that order.
    const QByteArray longDescription(900, 'd');
    QTest::newRow("a long description: Content-Type first, then <base>, then Refresh")
        << "<html><head><meta http-equiv=refresh content=\"5; url=next.html\"><title>T</title>"
           "<meta name=description content=\"" +
               longDescription + "\"><base href=\"http://example.com/docs/\"></head><body>"
        << crlf("<HTML>\n<HEAD>\n"
                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\n"
                "<base href=\"http://example.com/docs/\">\n"
                "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"5; url=next.html\">\n"
                "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\n"
                "<META NAME=\"Description\" CONTENT=\"" +
                longDescription +
                "\">\n<META NAME=\"Robots\" CONTENT=\"index, follow\">\n"
                "<TITLE>T</TITLE>\n</HEAD>\n<body>");
    // The wizard's lines replace the old Content-Type and description lines, each written once.
    // The description and title bytes stay in Windows-1251, and the frameset part after </HEAD> is
    // copied unchanged.
    QTest::newRow("HTML 4 frameset in Windows-1251: old lines replaced, none doubled")
        << QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
                      "\"http://www.w3.org/TR/html4/frameset.dtd\">\n<HTML>\n<HEAD>\n"
                      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=windows-1251\">\n<META NAME=\"description\" CONTENT=\"\xD0\xE0"
                      "\xEC\xEA\xE8\">\n<TITLE>\xD0\xE0\xEC\xEA\xE8</TITLE>\n</HEAD>\n"
                      "<FRAMESET cols=\"20%,80%\">\n<FRAME src=\"menu.html\">\n"
                      "<NOFRAMES><BODY>\xCD\xE5\xF2</BODY></NOFRAMES>\n</FRAMESET>\n</HTML>\n")
        << crlf("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
                "\"http://www.w3.org/TR/html4/frameset.dtd\">\n<HTML>\n<HEAD>\n"
                "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\n"
                "<META NAME=\"Description\" CONTENT=\"\xD0\xE0\xEC\xEA\xE8\">\n"
                "<META NAME=\"Robots\" CONTENT=\"index, follow\">\n"
                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\n"
                "<TITLE>\xD0\xE0\xEC\xEA\xE8</TITLE>\n</HEAD>\n<FRAMESET cols=\"20%,80%\">\n"
                "<FRAME src=\"menu.html\">\n<NOFRAMES><BODY>\xCD\xE5\xF2</BODY></NOFRAMES>\n"
                "</FRAMESET>\n</HTML>\n");
    // With no <body> tag, the head ends where <p> starts, so the wizard's </HEAD> goes in front of
    // it; lang=ru is carried onto <HTML>.
    QTest::newRow("HTML5 page without <body>: its head ends where its text begins")
        << QByteArray("<!DOCTYPE html>\n<html lang=ru>\n<meta charset=utf-8>\n<title>Тема</title>\n"
                      "<link rel=stylesheet href=s.css>\n<p>Текст\n")
        << crlf("<!DOCTYPE html>\n<HTML lang=ru>\n<HEAD>\n" + utf8Lines +
                "<TITLE>Тема</TITLE>\n<link rel=stylesheet href=s.css>\n</HEAD>\n<p>Текст\n");
    // The empty first title is the answer and is written as <TITLE></TITLE>. The second title is
    // kept after it, in its own spelling.
    QTest::newRow("an empty first title stays ahead of a later one")
        << QByteArray("<html><head><title></title><title>T</title></head><body>x")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE></TITLE>\n<title>T</title>\n</HEAD>\n<body>x");
    // The template is kept whole after the title; the <body> and <div> inside it end neither the
    // head nor the template early.
    QTest::newRow("a template holding <body> and <div> is kept whole")
        << QByteArray("<html><head><template><body><div>x</div></body></template><title>T</title>"
                      "</head><body>y")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n<template><body><div>x</div></body></template>\n</HEAD>\n"
                "<body>y");
    // The <style> after <col> in the template is not raw text, so "</template>" closes the
    // template and the real body, "<body>b</body></html>", follows.
    QTest::newRow("a style in a template's column group is no text: the body after it kept")
        << QByteArray("<html><head><template><col><style></template><title>T</title></head>"
                      "<body>b</body></html>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n<template><col><style></template>\n</HEAD>\n"
                "<body>b</body></html>");
    // A browser ignores a doctype that comes after the stray "</p>". The expected page keeps
    // neither the doctype nor the "</p>".
    QTest::newRow("a DOCTYPE after a stray end tag is ignored: the page stays in quirks mode")
        << QByteArray("</p>\n<!DOCTYPE html>\n<html><head><title>T</title></head><body>b</body>")
        << crlf("<HTML>\n<HEAD>\n" + windows1251Lines +
                "<TITLE>T</TITLE>\n</HEAD>\n<body>b</body>");
}

// The first comparison checks the written bytes. The second runs a pass over them and demands the
// same bytes back, so the written form is a fixed point.
void TestFaithfulPass::writesWhatTheBrowserRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, written);

    QCOMPARE(afterPass(before), written);
    QCOMPARE(afterPass(written), written);
}

// The rows are every .html page in PAGES_FOLDER, 600 generated heads, and pages cut off inside an
// open construct.
void TestFaithfulPass::passKeepsThePage_data()
{
    QTest::addColumn<QByteArray>("before");

    const QDir folder(QStringLiteral(PAGES_FOLDER));
    for (const QString &name : folder.entryList({QStringLiteral("*.html")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << fixtures::readFile(folder.filePath(name));
    // Fixed seeds make each generated page reproducible from its row name. Odd seeds give UTF-8
    // with a meta charset; even seeds give UTF-8 known only from its text.
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QTest::addRow("generated %u, windows-1251", seed)
            << generatedPage(seed, Flavour::Windows1251);
        QTest::addRow("generated %u, UTF-8", seed)
            << generatedPage(seed, seed % 2 ? Flavour::Utf8Declared : Flavour::Utf8Undeclared);
    }
    // Pages that end inside a text a browser does not read as markup: the head runs to the end.
    QTest::newRow("ends in a script") << QByteArray("<html><head><title>T</title><script>open\n");
    QTest::newRow("ends in a style") << QByteArray("<head><style>open\n");
    QTest::newRow("ends in a noscript") << QByteArray("<head><noscript>open\n");
    QTest::newRow("ends in a noframes") << QByteArray("<head><noframes>open\n");
    QTest::newRow("ends in a template") << QByteArray("<head><template>open\n");
    QTest::newRow("ends in a comment in the head")
        << QByteArray("<head><script>a</script><!-- open\n");
    QTest::newRow("ends in a comment in front of the html element")
        << QByteArray("<!-- saved\n<html><head><title>T</title></head><body>x");
    QTest::newRow("ends in a title") << QByteArray("<head><title>open\n");
    QTest::newRow("ends in a tag") << QByteArray("<head><meta content=\"open\n");
}

// Every byte in front of where the head ends is one part's, once; the page from there on is
// written as it was but for its line breaks; and a second pass writes the same bytes.
void TestFaithfulPass::passKeepsThePage()
{
    QFETCH(QByteArray, before);

    // The original page's layout must be complete, and its parts must tile the bytes up to the
    // cut.
    const HeadLayout layout = readHeadLayout(readerInPieces(before, 1 << 20));
    QCOMPARE(tilingFault(layout), QString());
    const QByteArray once = afterPass(before);
    // The written page is laid out again and must tile as well, so the pass leaves no bytes that
    // no part claims.
    const HeadLayout written = readHeadLayout(readerInPieces(once, 1 << 20));
    QCOMPARE(tilingFault(written), QString());

    // The original bytes from the cut on, with their breaks made CR LF, must equal the written
    // page from its own cut. Past the head, nothing changes except line breaks.
    const QByteArray body = normalisedBreaks(before.mid(layout.cut));
    QCOMPARE(once.mid(written.cut), body);
    // A second pass over the result must write it unchanged.
    QCOMPARE(afterPass(once), once);
}

TEST_MAIN(TestFaithfulPass, Core)
#include "tst_faithfulpass.moc"
