// SPDX-License-Identifier: GPL-3.0-or-later
// What a page already has in front of its <body, read with an HTML5 parser: what the wizard
// writes itself, what it keeps byte for byte, and the answers the page gives.
#include "MemoryReader.h"
#include "TestMain.h"
#include "page/ExistingHead.h"

#include <QFile>
#include <QTest>
#include <cstring>

using namespace tovrell;

namespace {

// Reads a fixture page from PAGES_FOLDER as raw bytes, with no decoding, so pages in Windows-1251
// or with invalid UTF-8 reach the reader exactly as stored. If the page cannot be opened, qFatal
// stops the whole run instead of failing one row, so a misspelt fixture name cannot pass as an
// empty page.
QByteArray pageFile(const QString &name)
{
    QFile file(QStringLiteral(PAGES_FOLDER "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no test page %s", qPrintable(name));
    return file.readAll();
}

using Kept = QList<QByteArray>;

} // namespace

// Data-driven checks of readExistingHead. QTest fills rows from each slot ending in _data and
// feeds them, one at a time, to the slot of the same name without the suffix.
class TestExistingHead : public QObject
{
    Q_OBJECT

private slots:
    void sortsHead_data();
    void sortsHead();
    void answers_data();
    void answers();
    void robots_data();
    void robots();
    void whatReplacedElementsKeep();
    void tooLargeIsNotRead();
    void headAtTheLimit_data();
    void headAtTheLimit();
    void openConstructStopsAtTheLimit_data();
    void openConstructStopsAtTheLimit();
    void templateEndsWhereABrowserEndsIt_data();
    void templateEndsWhereABrowserEndsIt();
};

// Each row has four columns: the raw page, the items found in front of the html element, the html
// tag's attributes one entry each as spelled, and the lines kept byte for byte because the wizard
// does not write lines of their kind. An empty Kept means nothing is expected there.
void TestExistingHead::sortsHead_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<Kept>("inFrontOfHtml");
    QTest::addColumn<Kept>("htmlAttributes");
    QTest::addColumn<Kept>("kept");

    // The boilerplate's title and description are read as answers (see answers_data), so neither
    // is among the kept lines. The two html attributes are separate entries, in source order.
    QTest::newRow("HTML5 boilerplate")
        << pageFile("boilerplate.html") << Kept{"<!DOCTYPE html>"}
        << Kept{"lang=\"ru\"", "class=\"no-js\""}
        << Kept{"<meta http-equiv=\"x-ua-compatible\" content=\"ie=edge\">",
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
                "<link rel=\"manifest\" href=\"site.webmanifest\">",
                "<link rel=\"apple-touch-icon\" href=\"icon.png\">",
                "<link rel=\"stylesheet\" href=\"css/normalize.css\">",
                "<link rel=\"stylesheet\" href=\"css/main.css\">",
                "<meta name=\"theme-color\" content=\"#fafafa\">"};
    // To an HTML5 parser, script and style text is raw text, so the "</head>", "<body>" and
    // "<title>" inside them end nothing. Each such element is kept whole, and its "/>" endings and
    // entities such as &lt; stay as written.
    QTest::newRow("blog engine: Open Graph, JSON-LD, inline style and scripts")
        << pageFile("blog.html") << Kept{"<!doctype html>"}
        << Kept{"lang=\"en-US\"", "prefix=\"og: https://ogp.me/ns#\""}
        << Kept{"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />",
                "<link rel=\"canonical\" href=\"https://blog.example.com/body-tags/\" />",
                "<meta property=\"og:locale\" content=\"en_US\" />",
                "<meta property=\"og:type\" content=\"article\" />",
                "<meta property=\"og:title\" content=\"A post about &lt;body&gt; tags\" />",
                "<meta name=\"twitter:card\" content=\"summary_large_image\" />",
                "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
                "\"@graph\":[{\"@type\":\"WebPage\",\"name\":\"A post about <body> tags\","
                "\"description\":\"</head><body>\"}]}</script>",
                "<style id=\"inline-css\">\nbody { margin: 0 } /* <body> */\n"
                ".a > .b { color: red }\n</style>",
                "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\" />",
                "<script>window._wpemojiSettings = {\"baseUrl\":\"<body>\",\"ext\":\".png\"};\n"
                "if (a < b && \"</head>\") { document.write('<title>x</title>'); }</script>",
                "<meta name=\"google-site-verification\" content=\"abc123\" />"};
    // The LINK's unquoted REL, the '>' inside its quoted TITLE and its Windows-1251 href bytes
    // must not move the tag's end. The SCRIPT keeps its CR LF pairs. This html tag has no
    // attributes, hence the empty middle list.
    QTest::newRow("legacy HTML 4 in Windows-1251: conditional comment, old script, upper case")
        << pageFile("legacy-1251.html")
        << Kept{"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"} << Kept{}
        << Kept{"<!--[if lt IE 9]><script src=\"html5shiv.js\"></script><![endif]-->",
                "<SCRIPT LANGUAGE=\"JavaScript\"><!--\r\nvar s = \"</head><body>\";\r\n"
                "//--></SCRIPT>",
                "<LINK REL=STYLESHEET HREF=\"\xF1\xF2\xE8\xEB\xFC.css\" TITLE=\"a > b\">"};
    // Generator, Robots, Content-Type and TITLE are all kinds the wizard writes itself, so none is
    // kept. The bare HTML and HEAD tags give no attributes.
    QTest::newRow("a head the wizard wrote: nothing kept")
        << QByteArray("<HTML>\r\n<HEAD>\r\n<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\r\n"
                      "<META NAME=\"Robots\" CONTENT=\"index, follow\">\r\n<META HTTP-EQUIV="
                      "\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\r\n"
                      "<TITLE>x</TITLE>\r\n</HEAD>\r\n<body>")
        << Kept{} << Kept{} << Kept{};
    // The NUL is appended as a char because a string literal ends at its first NUL. The bytes
    // before it include ones that are invalid in UTF-8. An og:title property is not a replaced
    // kind, so the whole element must be kept untouched.
    const QByteArray oddMeta =
        QByteArray("<meta property=\"og:title\" content=\"\xD0\x9F\xD1\x80\xFF") + '\0' + "!\">";
    QTest::newRow("UTF-8 text, invalid bytes and a NUL kept as they stand")
        << "<head>" + oddMeta + "<!-- \xC3( --></head><body>" << Kept{} << Kept{}
        << Kept{oddMeta, "<!-- \xC3( -->"};
    // After "</head>", the text "Hello " opens the body as a browser reads it. Nothing from there
    // on is kept, not even the page's own "<body>"; the title becomes an answer.
    QTest::newRow("text in front of <body is body: the head ends there")
        << QByteArray("<html><head><title>t</title></head>Hello <b>there</b>\n<body>") << Kept{}
        << Kept{} << Kept{};
    QTest::newRow("charset META and every replaced kind, in any case")
        << QByteArray("<meta charset=utf-8><META name=DESCRIPTION content=d><meta name=Keywords>"
                      "<meta name=author><meta name=reply-to><meta name=GENERATOR content=g>"
                      "<meta name=robots content=all><meta http-equiv=REFRESH content=5>"
                      "<meta http-equiv=Pragma content=no-cache><meta http-equiv=content-type>"
                      "<meta name=viewport content=x><body>")
        << Kept{} << Kept{} << Kept{"<meta name=viewport content=x>"};
    // A leading <body> leaves the head empty; the title after it belongs to the body and is not
    // kept.
    QTest::newRow("a page that starts with <body has no head")
        << QByteArray("<body><title>not a head</title>") << Kept{} << Kept{} << Kept{};
    // With no <body> tag, the head is what a browser would put there. The doctype and lang=x are
    // read, the link is kept, and <p> starts the body.
    QTest::newRow("a page without <body tag: its head is what a browser puts there")
        << QByteArray("<!DOCTYPE html><html lang=x><link rel=a><p>text") << Kept{"<!DOCTYPE html>"}
        << Kept{"lang=x"} << Kept{"<link rel=a>"};
    // Comments ahead of the doctype are listed in front of html in page order, ahead of the
    // doctype itself.
    QTest::newRow("a comment in front of the doctype stays in front of it")
        << QByteArray("<!-- saved --><!DOCTYPE html><html><body>")
        << Kept{"<!-- saved -->", "<!DOCTYPE html>"} << Kept{} << Kept{};
    // The doctype text inside the comment is only comment data. The single entry in front of html
    // is the whole comment, and no doctype is reported.
    QTest::newRow("a doctype-like text inside a comment is no doctype")
        << QByteArray("<!-- <!DOCTYPE html> --><html><body>") << Kept{"<!-- <!DOCTYPE html> -->"}
        << Kept{} << Kept{};
}

// Each page is read twice: once with a piece size of 1 << 20, larger than any row, and once with
// 7. Reading from small pieces must give the same three lists as reading from one large piece, and
// neither reading may be flagged too large.
void TestExistingHead::sortsHead()
{
    QFETCH(QByteArray, page);
    QFETCH(Kept, inFrontOfHtml);
    QFETCH(Kept, htmlAttributes);
    QFETCH(Kept, kept);

    for (const qint64 pieceSize : {qint64(1) << 20, qint64(7)}) {
        const ExistingHead head = readExistingHead(readerInPieces(page, pieceSize));
        QVERIFY(!head.tooLarge);
        QCOMPARE(head.inFrontOfHtml, inFrontOfHtml);
        QCOMPARE(head.htmlAttributes, htmlAttributes);
        QCOMPARE(head.kept, kept);
    }
}

void TestExistingHead::answers_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("keywords");
    QTest::addColumn<QByteArray>("author");
    QTest::addColumn<QByteArray>("replyTo");
    QTest::addColumn<QByteArray>("refresh");
    QTest::addColumn<QString>("caching"); // "forbidden", "allowed" or "unknown"

    const QByteArray none = "<none>";
    // In the description only &quot; turns into a quote; &amp; and everything else come back
    // exactly as the page has them.
    QTest::newRow("HTML5 boilerplate: &quot; reads back as a quote, the rest as it stands")
        << pageFile("boilerplate.html") << QByteArray("Главная — Пример")
        << QByteArray("Страница с \"кавычками\" и &amp; амперсандом") << none << none << none
        << none << "unknown";
    // Title text comes back undecoded: &lt;, &gt; and &#8211; stay as entities.
    QTest::newRow("blog: the title's entities as they stand")
        << pageFile("blog.html") << QByteArray("A post about &lt;body&gt; tags &#8211; The Blog")
        << QByteArray("How the <body> tag works.") << none << none << none << none << "unknown";
    // Answers are bytes in the page's own encoding, here Windows-1251, never converted. This page
    // has keywords but no description.
    QTest::newRow("legacy Windows-1251 page")
        << pageFile("legacy-1251.html") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << none
        << QByteArray("\xEA\xEE\xF2, \xEF\xE5\xF1") << none << none << none << "unknown";
    QTest::newRow("a head the wizard wrote")
        << QByteArray("<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Refresh\" CONTENT=\" 30\">\r\n"
                      "<META NAME=\"Keywords\" CONTENT=\"a, &quot;b&quot;\">\r\n"
                      "<META NAME=\"Author\" CONTENT=\"Ann\">\r\n"
                      "<META NAME=\"Reply-To\" CONTENT=\"ann@example.org\">\r\n"
                      "<META NAME=\"Description\" CONTENT=\"  spaces  \">\r\n"
                      "<META HTTP-EQUIV=\"Pragma\" CONTENT=\"No-Cache\">\r\n"
                      "<TITLE> A &amp; B </TITLE>\r\n</HEAD>\r\n<body>")
        << QByteArray(" A &amp; B ") << QByteArray("  spaces  ") << QByteArray("a, \"b\"")
        << QByteArray("Ann") << QByteArray("ann@example.org") << QByteArray(" 30") << "forbidden";
    // Title content is read as a browser reads RCDATA: tags inside it are text. With no </title>
    // it runs to the page's end, taking "<b>", the line break and "<body>" with it.
    QTest::newRow("an unclosed title runs to the page's end, as a browser reads it")
        << QByteArray("<title>Open title <b>\n<body>") << QByteArray("Open title <b>\n<body>")
        << none << none << none << none << none << "unknown";
    // When an element repeats, its first occurrence gives the answer: "one" and "1", not "two" and
    // "2".
    QTest::newRow("the first of two titles and descriptions")
        << QByteArray("<title>one</title><title>two</title><meta name=description content=1>"
                      "<meta name=description content=2><body>")
        << QByteArray("one") << QByteArray("1") << none << none << none << none << "unknown";
    // A line break with the spaces around it reads as one space, and as nothing at the value's
    // start or end. So "\n    First line,\r\n    second.\n" gives "First line, second.", and "a,\n
    // b" gives "a, b". Spaces with no break among them stay, as the wizard's head row shows.
    QTest::newRow("a value over several lines reads as one line")
        << QByteArray("<meta name=description content=\"\n    First line,\r\n    second.\n\">"
                      "<meta name=keywords content='a,\n b'><body>")
        << none << QByteArray("First line, second.") << QByteArray("a, b") << none << none << none
        << "unknown";
    QTest::newRow("an empty description is a value")
        << QByteArray("<meta name=description content=\"\"><body>") << none << QByteArray() << none
        << none << none << none << "unknown";
    QTest::newRow("the wizard's head without Pragma: caching allowed")
        << QByteArray("<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\"><body>") << none << none
        << none << none << none << none << "allowed";
    QTest::newRow("another generator's head without Pragma says nothing")
        << QByteArray("<meta name=generator content=\"WordPress 6\"><body>") << none << none << none
        << none << none << none << "unknown";
    QTest::newRow("Pragma that allows caching")
        << QByteArray("<meta http-equiv=pragma content=cache><body>") << none << none << none
        << none << none << none << "unknown";
}

void TestExistingHead::answers()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, keywords);
    QFETCH(QByteArray, author);
    QFETCH(QByteArray, replyTo);
    QFETCH(QByteArray, refresh);
    QFETCH(QString, caching);

    const PartialAnswers answers = readExistingHead(readerOf(page)).answers;
    const QByteArray none = "<none>";
    QCOMPARE(answers.title.value_or(none), title);
    QCOMPARE(answers.description.value_or(none), description);
    QCOMPARE(answers.keywords.value_or(none), keywords);
    QCOMPARE(answers.author.value_or(none), author);
    QCOMPARE(answers.email.value_or(none), replyTo);
    QCOMPARE(answers.refresh.value_or(none), refresh);
    // An unset optional reads as "unknown", a set false as "forbidden", a set true as "allowed".
    QCOMPARE(!answers.cachingAllowed    ? QStringLiteral("unknown")
             : !*answers.cachingAllowed ? QStringLiteral("forbidden")
                                        : QStringLiteral("allowed"),
             caching);
}

// Each row gives a robots content value, the choice it should read as, and the directives beyond
// index, noindex, follow and nofollow. Those extra directives are carried on in their own
// spelling, joined by ", ". "none of the four" stands for no choice at all.
void TestExistingHead::robots_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("choice"); // "index, follow" ... or "none of the four"
    QTest::addColumn<QByteArray>("others");

    QTest::newRow("index, follow")
        << QByteArray("index, follow") << "index, follow" << QByteArray();
    // Words are matched in any case and any order, separated by commas, spaces or both. So "
    // NOFOLLOW ,Index" reads as index, nofollow.
    QTest::newRow("any order, case and spacing")
        << QByteArray("  NOFOLLOW ,Index") << "index, nofollow" << QByteArray();
    QTest::newRow("no comma") << QByteArray("noindex follow") << "noindex, follow" << QByteArray();
    QTest::newRow("all") << QByteArray("All") << "index, follow" << QByteArray();
    QTest::newRow("none") << QByteArray("none") << "noindex, nofollow" << QByteArray();
    // A missing half takes its default, index or follow: "noindex" alone gives noindex, follow.
    QTest::newRow("one word alone: the other is its default")
        << QByteArray("noindex") << "noindex, follow" << QByteArray();
    QTest::newRow("nofollow alone") << QByteArray("NoFollow") << "index, nofollow" << QByteArray();
    // Here "  max-snippet:-1 NoSnippet" splits at the space into two directives. The extras come
    // back as "noarchive, max-snippet:-1, NoSnippet", with case and order kept.
    QTest::newRow("directives beyond the four are kept, as spelled")
        << QByteArray("noindex, noarchive,  max-snippet:-1 NoSnippet") << "noindex, follow"
        << QByteArray("noarchive, max-snippet:-1, NoSnippet");
    // With no word of the four, both halves take their defaults: the choice is index, follow, and
    // noarchive is carried.
    QTest::newRow("only other directives: index, follow")
        << QByteArray("noarchive") << "index, follow" << QByteArray("noarchive");
    // Having both index and noindex leaves no consistent choice, and an empty value names none.
    // Either way no choice is read.
    QTest::newRow("contradiction")
        << QByteArray("index, noindex, follow") << "none of the four" << QByteArray();
    QTest::newRow("empty") << QByteArray() << "none of the four" << QByteArray();
}

void TestExistingHead::robots()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, choice);
    QFETCH(QByteArray, others);

    // The content goes unescaped between double quotes, so no row may contain a double quote.
    const QByteArray page = "<meta name=\"robots\" content=\"" + content + "\"><body>";
    const ExistingHead head = readExistingHead(readerOf(page));
    const std::optional<RobotsChoice> robots = head.answers.robots;
    // Turns the optional choice back into the row's words, so one string is compared instead of
    // two flags.
    const QString read = !robots
                             ? QStringLiteral("none of the four")
                             : QStringLiteral("%1, %2").arg(robots->index ? "index" : "noindex",
                                                            robots->follow ? "follow" : "nofollow");
    QCOMPARE(read, choice);
    QCOMPARE(head.moreRobotsDirectives, others);
    // A line the steps cannot show is kept as it stands, never dropped unseen.
    QCOMPARE(head.kept.size(), robots ? 0 : 1);
}

// What the page's own elements of a kind the wizard writes say beyond the answer is never
// dropped unseen: a second element is kept, attributes the wizard does not write are carried
// onto its line, a Cache-Control line is kept and read.
void TestExistingHead::whatReplacedElementsKeep()
{
    // The head tag carries two attributes. The first description and the first title carry extra
    // attributes, and both elements appear twice. A Cache-Control line follows, and the robots
    // META carries an itemprop.
    const QByteArray page =
        "<head prefix=\"og: https://ogp.me/ns#\" id=h>"
        "<meta name=description content=one lang=en id=d property=\"og:description\">"
        "<meta name=description content=two>"
        "<title dir=rtl>T</title><title>Second</title>"
        "<meta http-equiv=Cache-Control content=\"no-cache, no-store\">"
        "<meta name=robots content=noindex itemprop=r></head><body>";
    const ExistingHead head = readExistingHead(readerOf(page));
    // The first description and the first title give the answers. Their second copies are kept
    // byte for byte, in page order, along with the Cache-Control line.
    QCOMPARE(head.answers.description, std::optional<QByteArray>("one"));
    QCOMPARE(head.answers.title, std::optional<QByteArray>("T"));
    QCOMPARE(head.kept, (Kept{"<meta name=description content=two>", "<title>Second</title>",
                              "<meta http-equiv=Cache-Control content=\"no-cache, no-store\">"}));
    // The head tag's attributes are kept in source order, each as spelled, quotes included.
    QCOMPARE(head.headAttributes, (Kept{"prefix=\"og: https://ogp.me/ns#\"", "id=h"}));
    // Attributes beyond those the wizard's own line holds, such as lang, id and property, are
    // carried under their WizardLine in source order.
    QCOMPARE(head.carriedAttributes.value(WizardLine::Description),
             (Kept{"lang=en", "id=d", "property=\"og:description\""}));
    QCOMPARE(head.carriedAttributes.value(WizardLine::Title), Kept{"dir=rtl"});
    QCOMPARE(head.carriedAttributes.value(WizardLine::Robots), Kept{"itemprop=r"});
    // Cache-Control "no-cache, no-store" reads as caching not allowed, and the line itself is
    // still kept.
    QCOMPARE(head.cacheLinesAllowCaching, std::optional<bool>(false));
}

// A part in front of <body larger than any head is neither read nor kept; memory stays small.
// Read to its end, it is known where it ends, and by what bytes, for Apply to replace them whole.
void TestExistingHead::tooLargeIsNotRead()
{
    // The page holds 6 + 8 + 5000 + 9 + 7 = 5030 bytes in front of "<body>" (for <head>, <script>,
    // the x's, </script> and </head>). That is well over the 4096 limit below.
    const QByteArray page = "<head><script>" + QByteArray(5000, 'x') + "</script></head><body>";
    // ToItsEnd keeps scanning past the limit, but only to find where the head ends. Nothing is
    // kept or answered.
    const ExistingHead head = readExistingHead(readerOf(page), HeadReading::ToItsEnd, 4096);
    QVERIFY(head.tooLarge);
    QVERIFY(head.kept.isEmpty() && !head.answers.title);
    QVERIFY(head.readToItsEnd);
    // The size is still exact: 5030, the offset of "<body>".
    QCOMPARE(head.size, page.indexOf("<body>"));

    // With the limit raised to the page's size, the same page fits and its script becomes the one
    // kept line.
    const ExistingHead fits = readExistingHead(readerOf(page), HeadReading::ToItsEnd, page.size());
    QVERIFY(!fits.tooLarge);
    QCOMPARE(fits.kept.size(), 1);
}

// A head whose tag starts at, or straddles, the size limit: the reading that stops at the limit
// must never take it for complete, and the one that reads on finds where it really ends.
void TestExistingHead::headAtTheLimit_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<qint64>("size");

    // This must equal the 64 that headAtTheLimit passes to readExistingHead; every expected size
    // below is computed from it.
    constexpr qint64 Limit = 64;
    // A head of exactly `size` bytes: <head> and a comment filling it.
    const auto headOf = [](qint64 size) {
        // "<head>", "<!--" and "-->" take 6 + 4 + 3 = 13 bytes, so size - 13 x's make a head of
        // exactly size bytes; headOf(64) holds 51 x's.
        return "<head><!--" + QByteArray(size - 13, 'x') + "-->";
    };
    // Body text past the look-ahead, so that the reading that stops at the limit meets its end.
    const QByteArray body = "<body>" + QByteArray(2 * HeadLookAhead, 'b');
    // 12 + 8 + 3 + 9 + 7 = 39 bytes, so a head followed by this tail ends 39 bytes later.
    const QByteArray tail = "<link rel=a><script>s()</script></head>";
    // "<link" begins at byte 64, just past the limit, so the head is too large. Read to its end it
    // measures 64 + 39 = 103 bytes.
    QTest::newRow("a tag starts at the limit")
        << headOf(Limit) + tail + body << true << Limit + tail.size();
    // The '<' of "</head>" is byte 63, the last within the limit, and its '/' is byte 64. The head
    // ends at 63 + 7 = 70, past the limit.
    QTest::newRow("'</' straddles the limit")
        << headOf(Limit - 1) + "</head>" + body << true << Limit - 1 + 7;
    // This is the first row one byte earlier: "<link" starts at byte 63 and the head ends at 63 +
    // 39 = 102.
    QTest::newRow("'<' is the last byte within the limit")
        << headOf(Limit - 1) + tail + body << true << Limit - 1 + tail.size();
    // The comment ends exactly at byte 64 and "<body>" starts there, so the head fits with size
    // 64.
    QTest::newRow("the head ends at the limit") << headOf(Limit) + body << false << Limit;
    // Text at byte 64 opens the body as a browser reads it, so the head is again 64 bytes and
    // fits.
    QTest::newRow("body text starts at the limit")
        << headOf(Limit) + "text<p>" + QByteArray(2 * HeadLookAhead, 't') << false << Limit;
}

// Each row is read both ways and with both piece sizes. ToItsEnd must always reach the head's end
// and give its exact size. UpToTheLimit must agree on tooLarge, but its size is checked only when
// the head fits, because a reading that stops at the limit has not measured a larger head.
void TestExistingHead::headAtTheLimit()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, tooLarge);
    QFETCH(qint64, size);

    for (const qint64 pieceSize : {qint64(1) << 20, qint64(7)}) {
        const ExistingHead toItsEnd =
            readExistingHead(readerInPieces(page, pieceSize), HeadReading::ToItsEnd, 64);
        QCOMPARE(toItsEnd.tooLarge, tooLarge);
        QVERIFY(toItsEnd.readToItsEnd);
        QCOMPARE(toItsEnd.size, size);

        const ExistingHead upToTheLimit =
            readExistingHead(readerInPieces(page, pieceSize), HeadReading::UpToTheLimit, 64);
        QCOMPARE(upToTheLimit.tooLarge, tooLarge);
        if (!tooLarge)
            QCOMPARE(upToTheLimit.size, size);
    }
}

// A comment, script or title left open near the start is read no further than the limit: the
// page is chosen at once, however large.
void TestExistingHead::openConstructStopsAtTheLimit_data()
{
    // Each row is the opening of a comment, script or title that is never closed; a mebibyte of x
    // follows it.
    QTest::addColumn<QByteArray>("start");

    QTest::newRow("comment") << QByteArray("<head><!-- ");
    QTest::newRow("script") << QByteArray("<head><script>");
    QTest::newRow("title") << QByteArray("<head><title>");
}

void TestExistingHead::openConstructStopsAtTheLimit()
{
    QFETCH(QByteArray, start);

    const QByteArray page = start + QByteArray(1 << 20, 'x');
    qint64 furthest = 0;
    // A ReadAt that serves the page and records the furthest offset it has handed out. qBound
    // returns 0 at or past the page's end and never more than capacity.
    const ReadAt read = [&page, &furthest](qint64 offset, char *buffer, qint64 capacity) {
        const qint64 got = qBound<qint64>(0, page.size() - offset, capacity);
        std::memcpy(buffer, page.constData() + offset, size_t(got));
        furthest = qMax(furthest, offset + got);
        return got;
    };
    // UpToTheLimit must give up on the open construct once the 4096 limit is passed: the head is
    // too large and is not read to its end.
    const ExistingHead head = readExistingHead(read, HeadReading::UpToTheLimit, 4096);
    QVERIFY(head.tooLarge);
    QVERIFY(!head.readToItsEnd);
    // The reader may look up to HeadLookAhead bytes past the limit but no further. On failure the
    // message shows how far it actually read.
    QVERIFY2(furthest <= 4096 + HeadLookAhead, qPrintable(QString::number(furthest)));
}

// A template ends where a browser ends it, so a page whose body lies past the limit has a head of
// its real size: read and kept, never replaced whole with the body.
void TestExistingHead::templateEndsWhereABrowserEndsIt_data()
{
    // In each row, the <style> inside the template must not run on as raw text past "</template>";
    // the head has to end at its own "</head>".
    QTest::addColumn<QByteArray>("head");

    // The <col> puts the template into column-group handling, where this <style> opens no text
    // that could hide "</template>".
    QTest::newRow("a style in a column group")
        << QByteArray("<head><template><col><style></template><title>T</title></head>");
    // The svg's <desc> is an HTML integration point. The <tbody> and <style> there must still
    // leave "</template>" to close the template.
    QTest::newRow("a table part at an integration point")
        << QByteArray("<head><template><svg><desc><tbody></desc><style></template></head>");
    // Three hundred nested divs put the svg deep inside the template; the depth must not change
    // where the template ends.
    QTest::newRow("svg under 300 divs") << "<head><template>" + QByteArray("<div>").repeated(300) +
                                               "<svg><style></template></head>";
}

void TestExistingHead::templateEndsWhereABrowserEndsIt()
{
    QFETCH(QByteArray, head);

    // The 8192 x's make the page larger than the 4096 limit while the head is not. Both readings
    // must find the head's exact size and one kept line, the template; where there is a title, it
    // becomes an answer.
    const QByteArray page = head + "<body>" + QByteArray(8192, 'x');
    for (const HeadReading reading : {HeadReading::UpToTheLimit, HeadReading::ToItsEnd}) {
        const ExistingHead read = readExistingHead(readerOf(page), reading, 4096);
        QVERIFY(!read.tooLarge);
        QCOMPARE(read.size, head.size());
        QCOMPARE(read.kept.size(), 1);
    }
}

TEST_MAIN(TestExistingHead, Core)
#include "tst_existinghead.moc"
