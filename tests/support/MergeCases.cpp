// SPDX-License-Identifier: GPL-3.0-or-later
#include "MergeCases.h"

#include "markup/HeadLayout.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstring>

namespace mergecases {

// Every expected text starts with this preview head, which already has CR LF breaks.
const QByteArray Head = "<HTML>\r\n<HEAD>\r\n<TITLE>New</TITLE>\r\n</HEAD>\r\n";

QByteArray referenceMerge(const QByteArray &head, const QByteArray &existing)
{
    const tovrell::ReadAt read = [&existing](qint64 offset, char *buffer,
                                             qint64 capacity) -> qint64 {
        // Hands out what is left from offset, capped at capacity: with 10 bytes, offset 8 and
        // capacity 4096 it copies 2; at or past the end it copies none.
        const qint64 size = qBound<qint64>(0, capacity, existing.size() - offset);
        std::memcpy(buffer, existing.constData() + offset, size_t(size));
        return size;
    };
    // Everything from the head's end on is kept; the bytes before it are dropped.
    QByteArray kept = existing.mid(tovrell::findHeadEnd(read).value());
    // CR LF pairs become LF first, so they are not counted twice, then lone CRs, then every LF
    // becomes CR LF: "a\r\nb\rc\n" gives "a\nb\nc\n", then "a\r\nb\r\nc\r\n".
    kept.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    return head + kept;
}

// Each row gives a preview head, an existing page and the bytes the merge must produce.
void addRows()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("typical page")
        << Head
        << QByteArray("<!DOCTYPE html>\r\n<html><head><title>Old</title></head>\r\n"
                      "<body>\r\n<p>Hi</p>\r\n</body></html>\r\n")
        << Head + "<body>\r\n<p>Hi</p>\r\n</body></html>\r\n";
    // The body tag is copied from the existing page byte for byte, so its case and attributes
    // stay.
    QTest::newRow("upper-case BODY keeps its case")
        << Head << QByteArray("<HTML><HEAD></HEAD>\r\n<BODY BGCOLOR=white>\r\nText</BODY>")
        << Head + "<BODY BGCOLOR=white>\r\nText</BODY>";
    QTest::newRow("mixed case, longer tag name")
        << Head << QByteArray("<head></head><bOdYx>rest") << Head + "<bOdYx>rest";
    // The cut is where a browser with scripts on ends the head: a <body tag is never seen inside
    // a comment, a script, a style, a title, a noscript or an attribute value.
    const QList<std::pair<const char *, QByteArray>> hiding = {
        {"a head comment", "<head><!-- <body> later --></head>\n"},
        {"a conditional comment", "<!--[if IE]><body class=ie><![endif]-->"},
        {"a script string", "<script>var s = \"</head><title><body>\";</script>"},
        {"a script's escaped part",
         "<script><!-- document.write(\"<script></script>\"); <body> --></script>"},
        {"a style", "<style>p:before { content: \"<body>\" }</style>"},
        {"a title", "<title>The <body> tag</title>"},
        {"a noscript", "<noscript><body></noscript>"},
        {"an attribute value", "<meta content=\"<body>\">"},
        {"a quoted value with '>' in it", "<meta content='a>b <body'>"},
        {"a processing instruction", "<?php echo '<body'; ?>"},
        {"a CDATA section, as HTML reads it", "<![CDATA[ x ]]>"},
        {"a stray end tag", "</p></div>"},
    };
    // Each hiding text comes before a real body tag; the cut must land on that tag, and its LF
    // becomes CR LF.
    for (const auto &[where, head] : hiding)
        QTest::addRow("<body inside %s passed over", where) << Head << head + "<body>x</body>\n"
                                                            << Head + "<body>x</body>\r\n";
    // The textarea start tag ends the head itself, so the body tags inside it stay in the kept
    // part.
    QTest::newRow("body content before the body tag: the head ends there")
        << Head << QByteArray("<head></head><textarea><body></textarea><p><body>x")
        << Head + "<textarea><body></textarea><p><body>x";
    QTest::newRow("stray text ends the head")
        << Head << QByteArray("<title>T</title>stray text</head>\n<body>")
        << Head + "stray text</head>\r\n<body>";
    QTest::newRow("a frameset page: the head ends at the frameset")
        << Head
        << QByteArray("<html><head><title>F</title></head>\n<frameset cols=\"*\"></frameset>")
        << Head + "<frameset cols=\"*\"></frameset>";
    // With the comment never closed the head runs to the end of the file, so only the new head is
    // left.
    QTest::newRow("comment never closed: all head")
        << Head << QByteArray("<head><!-- <body>x") << Head;
    QTest::newRow("script never closed: all head") << Head << QByteArray("<script><body>x") << Head;
    QTest::newRow("body at the very start")
        << Head << QByteArray("<body>\n") << Head + "<body>\r\n";
    QTest::newRow("lone LF") << Head << QByteArray("<head>\n</head>\n<body>\na\n\nb\n</body>\n")
                             << Head + "<body>\r\na\r\n\r\nb\r\n</body>\r\n";
    QTest::newRow("lone CR") << Head << QByteArray("<head>\r</head>\r<body>\ra\r\rb\r</body>\r")
                             << Head + "<body>\r\na\r\n\r\nb\r\n</body>\r\n";
    QTest::newRow("CR LF kept") << Head << QByteArray("<body>\r\na\r\n\r\nb\r\n")
                                << Head + "<body>\r\na\r\n\r\nb\r\n";
    // An LF CR pair counts as two breaks: "1\n\r2" gives two CR LF, "\r\r\n" two, "\n\n\r\n"
    // three.
    QTest::newRow("mixed breaks") << Head << QByteArray("<body>1\n\r2\r\r\n3\n\n\r\n4\r")
                                  << Head + "<body>1\r\n\r\n2\r\n\r\n3\r\n\r\n\r\n4\r\n";
    QTest::newRow("empty existing file") << Head << QByteArray() << Head;
    // Without a body tag the cut comes at "</html>", the first thing that is not head content; the
    // break before it goes with the head.
    QTest::newRow("no <body tag: the head is replaced, the rest kept")
        << Head << QByteArray("<html>\n<head><title>Old</title></head>\n</html>")
        << Head + "</html>";
    QTest::newRow("body text only: kept whole behind the head")
        << Head << QByteArray("Hello\nworld") << Head + "Hello\r\nworld";
    QTest::newRow("broken tags are not body")
        << Head << QByteArray("< body><bod y><bod\n") << Head + "< body><bod y><bod\r\n";
    QTest::newRow("<bod at the very end") << Head << QByteArray("x<bod") << Head + "x<bod";
    // The preview's own bytes go in unchanged; only the kept part of the existing page gets CR LF
    // breaks.
    QTest::newRow("preview without its last line break")
        << QByteArray("<HTML>\r\n</HEAD>") << QByteArray("<head></head>\n<body>\n")
        << QByteArray("<HTML>\r\n</HEAD><body>\r\n");
    // With an empty preview the result is just the kept part.
    QTest::newRow("empty preview")
        << QByteArray() << QByteArray("<x><body>") << QByteArray("<x><body>");
    // Sizes are given because the NUL bytes would end a C string; the one LF becoming CR LF turns
    // 30 bytes into 31.
    QTest::newRow("NUL and invalid bytes kept byte for byte")
        << Head << QByteArray("\0<head>\xff</head><body>\0\x98\xc3\x28\n\xed\xa0\x80\0", 30)
        << Head + QByteArray("\0<head>\xff</head><body>\0\x98\xc3\x28\r\n\xed\xa0\x80\0", 31);
    // Long texts of breaks in every mix and position: they cross the pieces that long pages
    // are read in. The expected text is made by plain replacements.
    QRandomGenerator random(2024);
    // A fixed seed makes these rows the same on every run, so a failing row can be run again.
    for (int row = 0; row < 4; ++row) {
        const QByteArray pieces[] = {"\r", "\n", "\r\n", "\n\r", "a", "<b>", "text of a line"};
        QByteArray text = "<body>";
        // Stops once the text reaches 3000 bytes; the last piece may carry it a few bytes past.
        while (text.size() < 3000)
            text += pieces[random.bounded(7)];
        QByteArray normalised = text;
        // The expected text uses the same three replacements as referenceMerge.
        normalised.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        QTest::addRow("long mixed text %d", row)
            << Head << "<head>\n</head>" + text << Head + normalised;
    }
    // 300 lines of 14 bytes give 4200 bytes after "<body>"; already CR LF, they must come back
    // unchanged.
    const QByteArray crLfText = "<body>" + QByteArray("line of text\r\n").repeated(300);
    QTest::newRow("long CR LF text") << Head << "<head></head>\r\n" + crLfText << Head + crLfText;
    // The UTF-8 bytes of the Cyrillic word are kept as they are; only the break changes.
    QTest::newRow("UTF-8 page kept")
        << Head << QByteArray("<body>Привет\n") << Head + QByteArray("<body>Привет\r\n");
}

} // namespace mergecases
