// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"
#include "head/HeadComposer.h"

#include <QTest>

using namespace tovrell;

namespace {

// The answers of a first pass: robots index, follow; no refresh; caching allowed.
Answers plainAnswers()
{
    Answers answers;
    answers.cachingAllowed = true;
    return answers;
}

// Every expected head holds these three lines whatever the answers. ContentType names windows-1251
// because `composeHead` called without an encoding is expected to declare that one.
const QByteArray Generator = R"(<META NAME="Generator" CONTENT="Tovrell 1.0">)";
const QByteArray ContentType =
    R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1251">)";
const QByteArray IndexFollow = R"(<META NAME="Robots" CONTENT="index, follow">)";

// The six lines a head has for `plainAnswers`, in `composeHead`'s order. Rows copy it and insert
// extra lines by index: index 2 lands just after <HEAD>, before Generator, and index 5 just before
// </HEAD>. The robots parameter swaps only the Robots line, leaving every position unchanged.
HeadBlock minimalHead(const QByteArray &robots = IndexFollow)
{
    return {"<HTML>", "<HEAD>", Generator, robots, ContentType, "</HEAD>"};
}

} // namespace

// Registers Answers with Qt's meta-type system so that `addColumn` and `QFETCH` can carry it as a
// column.
Q_DECLARE_METATYPE(tovrell::Answers)

class TestHeadComposer : public QObject
{
    Q_OBJECT

private slots:
    void compose_data();
    void compose();
    void composeForPageEncoding_data();
    void composeForPageEncoding();
};

void TestHeadComposer::compose_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<HeadBlock>("expected");

    QTest::newRow("six-line minimum") << plainAnswers() << minimalHead();

    Answers full = plainAnswers();
    full.title = "Cats";
    full.description = "All about cats";
    full.keywords = "cats, kittens";
    full.author = "Ann";
    full.email = "ann@example.org";
    full.refresh = "30";
    full.cachingAllowed = false;
    QTest::newRow("thirteen lines") << full
                                    << HeadBlock{
                                           "<HTML>",
                                           "<HEAD>",
                                           R"(<META HTTP-EQUIV="Refresh" CONTENT="30">)",
                                           R"(<META NAME="Keywords" CONTENT="cats, kittens">)",
                                           R"(<META NAME="Author" CONTENT="Ann">)",
                                           R"(<META NAME="Reply-To" CONTENT="ann@example.org">)",
                                           Generator,
                                           R"(<META NAME="Description" CONTENT="All about cats">)",
                                           IndexFollow,
                                           R"(<META HTTP-EQUIV="Pragma" CONTENT="No-Cache">)",
                                           ContentType,
                                           "<TITLE>Cats</TITLE>",
                                           "</HEAD>",
                                       };

    // Robots is given as two flags. Both false turn the line into noindex, nofollow in the same
    // place, so `minimalHead` only needs the other line passed in.
    Answers noIndex = plainAnswers();
    noIndex.robots = {false, false};
    QTest::newRow("noindex, nofollow")
        << noIndex << minimalHead(R"(<META NAME="Robots" CONTENT="noindex, nofollow">)");

    // Zero is an ordinary value and is written, not taken as no refresh.
    Answers zero = plainAnswers();
    zero.refresh = "0";
    HeadBlock zeroHead = minimalHead();
    zeroHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT="0">)");
    QTest::newRow("refresh 0") << zero << zeroHead;

    // The refresh value is not checked to be a number; whatever text is given goes into CONTENT
    // unchanged.
    Answers word = plainAnswers();
    word.refresh = "soon";
    HeadBlock wordHead = minimalHead();
    wordHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT="soon">)");
    QTest::newRow("refresh not a number, unchecked") << word << wordHead;

    // Case is not folded, so "None" is written as a value like any other.
    Answers upperNone = plainAnswers();
    upperNone.refresh = "None";
    HeadBlock upperNoneHead = minimalHead();
    upperNoneHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT="None">)");
    QTest::newRow("refresh None in other case is a value") << upperNone << upperNoneHead;

    // Spaces are not trimmed either, so the leading space reaches CONTENT.
    Answers spacedNone = plainAnswers();
    spacedNone.refresh = " none";
    HeadBlock spacedNoneHead = minimalHead();
    spacedNoneHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT=" none">)");
    QTest::newRow("refresh with a space is a value") << spacedNone << spacedNoneHead;

    // A value of spaces only still counts as given, so the Keywords line is kept with its two
    // spaces.
    Answers spaces = plainAnswers();
    spaces.keywords = "  ";
    HeadBlock spacesHead = minimalHead();
    spacesHead.insert(2, R"(<META NAME="Keywords" CONTENT="  ">)");
    QTest::newRow("spaces only are present") << spaces << spacesHead;

    // Multi-line answers give only the text before their first CR LF; "cats\r\ndogs\r\n" gives
    // "cats". Keywords goes in at index 2, which pushes Generator to 3. Description is then
    // inserted at 4, after Generator, as in the full order.
    Answers twoLines = plainAnswers();
    twoLines.description = "first line\r\nsecond line";
    twoLines.keywords = "cats\r\ndogs\r\n";
    HeadBlock twoLinesHead = minimalHead();
    twoLinesHead.insert(2, R"(<META NAME="Keywords" CONTENT="cats">)");
    twoLinesHead.insert(4, R"(<META NAME="Description" CONTENT="first line">)");
    QTest::newRow("memos give their first line") << twoLines << twoLinesHead;

    // An empty first line drops the Description line altogether, as an empty answer would, and
    // leaves the six-line minimum.
    Answers emptyFirstLine = plainAnswers();
    emptyFirstLine.description = "\r\nsecond line";
    QTest::newRow("memo with an empty first line") << emptyFirstLine << minimalHead();

    // In a META value only '"' becomes &quot;, while '&', '<' and '>' stay as typed. The title is
    // written with no escaping at all. Description goes in at 3, after Generator; Title then goes
    // in at 6, just before </HEAD> in the seven-line block.
    Answers quoted = plainAnswers();
    quoted.description = R"(The "best" cats & <dogs>)";
    quoted.title = R"(The "best" <cats>)";
    HeadBlock quotedHead = minimalHead();
    quotedHead.insert(3,
                      R"(<META NAME="Description" CONTENT="The &quot;best&quot; cats & <dogs>">)");
    quotedHead.insert(6, R"(<TITLE>The "best" <cats></TITLE>)");
    QTest::newRow("quote in a value, title verbatim") << quoted << quotedHead;

    // Every META value goes through the same quoting: Refresh, Keywords, Author and Reply-To each
    // turn '"' into &quot;.
    Answers quotesEverywhere = plainAnswers();
    quotesEverywhere.refresh = R"(5; URL="next.htm")";
    quotesEverywhere.keywords = R"("a")";
    quotesEverywhere.author = R"(Ann "Cat" Lee)";
    quotesEverywhere.email = R"(a"b)";
    quotesEverywhere.cachingAllowed = false;
    QTest::newRow("quote in every META value")
        << quotesEverywhere
        << HeadBlock{
               "<HTML>",
               "<HEAD>",
               R"(<META HTTP-EQUIV="Refresh" CONTENT="5; URL=&quot;next.htm&quot;">)",
               R"(<META NAME="Keywords" CONTENT="&quot;a&quot;">)",
               R"(<META NAME="Author" CONTENT="Ann &quot;Cat&quot; Lee">)",
               R"(<META NAME="Reply-To" CONTENT="a&quot;b">)",
               Generator,
               IndexFollow,
               R"(<META HTTP-EQUIV="Pragma" CONTENT="No-Cache">)",
               ContentType,
               "</HEAD>",
           };

    // Author and Reply-To do not depend on each other: each appears alone when only its own answer
    // is given.
    Answers authorOnly = plainAnswers();
    authorOnly.author = "Ann";
    HeadBlock authorOnlyHead = minimalHead();
    authorOnlyHead.insert(2, R"(<META NAME="Author" CONTENT="Ann">)");
    QTest::newRow("author without e-mail") << authorOnly << authorOnlyHead;

    Answers emailOnly = plainAnswers();
    emailOnly.email = "ann@example.org";
    HeadBlock emailOnlyHead = minimalHead();
    emailOnlyHead.insert(2, R"(<META NAME="Reply-To" CONTENT="ann@example.org">)");
    QTest::newRow("e-mail without author") << emailOnly << emailOnlyHead;

    // Title bytes beyond ASCII pass through as they are, with no re-encoding. The title goes in at
    // 5, just before </HEAD>.
    Answers cyrillic = plainAnswers();
    cyrillic.title = "\xca\xee\xf8\xea\xe8";
    HeadBlock cyrillicHead = minimalHead();
    cyrillicHead.insert(5, "<TITLE>\xca\xee\xf8\xea\xe8</TITLE>");
    QTest::newRow("Windows-1251 bytes unchanged") << cyrillic << cyrillicHead;
}

void TestHeadComposer::compose()
{
    QFETCH(Answers, answers);
    QFETCH(HeadBlock, expected);

    // With no encoding argument, the head is compared with rows that all declare windows-1251.
    QCOMPARE(composeHead(answers), expected);
}

void TestHeadComposer::composeForPageEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    // Names are passed in lower case, and the expected charset repeats exactly the bytes given, so
    // no spelling of the name is changed.
    QTest::newRow("UTF-8") << QByteArray("utf-8");
    QTest::newRow("KOI8-R") << QByteArray("koi8-r");
    QTest::newRow("Shift_JIS") << QByteArray("shift_jis");
}

// The head declares the encoding of the page it is written into; every other line stays as it is.
void TestHeadComposer::composeForPageEncoding()
{
    QFETCH(QByteArray, encoding);
    Answers answers = plainAnswers();
    answers.title = "Cats";
    // The same answers as a title-only row, but with an encoding named by the page.
    const HeadBlock block = composeHead(answers, TextEncoding::named(encoding));
    HeadBlock expected = minimalHead();
    // Index 4 of `minimalHead` is the Content-Type line. Only that line is replaced; Title then
    // goes in at 5, before </HEAD>, as in the default case.
    expected[4] =
        R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=)" + encoding + "\">";
    expected.insert(5, "<TITLE>Cats</TITLE>");
    QCOMPARE(block, expected);
}

TEST_MAIN(TestHeadComposer, Core)
#include "tst_headcomposer.moc"
