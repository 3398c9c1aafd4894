// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"
#include "answers/AnswerFiles.h"
#include "head/HeadComposer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovrell;

namespace {

// The seven answers as the pages write them.
struct Answers
{
    QByteArray title;
    QByteArray description;
    QByteArray keywords;
    QByteArray index = "index";
    QByteArray follow = "follow";
    QByteArray author;
    QByteArray email;
    QByteArray refresh = NoneMarker;
    QByteArray pragma = NoneMarker;

    void writeTo(const AnswerFiles &files) const
    {
        files.writeLines(AnswerFileName::Title, {title});
        files.writeText(AnswerFileName::Description, description);
        files.writeText(AnswerFileName::Keywords, keywords);
        files.writeLines(AnswerFileName::Robots, {index, follow});
        files.writeLines(AnswerFileName::AuthorReplyTo, {author, email});
        files.writeLines(AnswerFileName::Refresh, {refresh});
        files.writeLines(AnswerFileName::Pragma, {pragma});
    }
};

const QByteArray Generator = R"(<META NAME="Generator" CONTENT="Tovrell 1.0">)";
const QByteArray ContentType =
    R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1251">)";
const QByteArray IndexFollow = R"(<META NAME="Robots" CONTENT="index, follow">)";

HeadBlock minimalHead(const QByteArray &robots = IndexFollow)
{
    return {"<HTML>", "<HEAD>", Generator, robots, ContentType, "</HEAD>"};
}

} // namespace

Q_DECLARE_METATYPE(Answers)

class TestHeadComposer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void compose_data();
    void compose();
    void composeForPageEncoding_data();
    void composeForPageEncoding();
    void secondComposeStartsEmpty();
    void missingAnswerFileStopsCompose_data();
    void missingAnswerFileStopsCompose();
    void joinLines_data();
    void joinLines();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestHeadComposer::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestHeadComposer::compose_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<HeadBlock>("expected");

    QTest::newRow("six-line minimum") << Answers() << minimalHead();

    Answers full;
    full.title = "Cats";
    full.description = "All about cats";
    full.keywords = "cats, kittens";
    full.author = "Ann";
    full.email = "ann@example.org";
    full.refresh = "30";
    full.pragma = "no-cache";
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

    Answers noIndex;
    noIndex.index = "noindex";
    noIndex.follow = "nofollow";
    QTest::newRow("noindex, nofollow")
        << noIndex << minimalHead(R"(<META NAME="Robots" CONTENT="noindex, nofollow">)");

    Answers zero;
    zero.refresh = "0";
    HeadBlock zeroHead = minimalHead();
    zeroHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT="0">)");
    QTest::newRow("refresh 0") << zero << zeroHead;

    Answers word;
    word.refresh = "soon";
    HeadBlock wordHead = minimalHead();
    wordHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT="soon">)");
    QTest::newRow("refresh not a number, unchecked") << word << wordHead;

    Answers upperNone;
    upperNone.refresh = "None";
    HeadBlock upperNoneHead = minimalHead();
    upperNoneHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT="None">)");
    QTest::newRow("refresh None in other case is a value") << upperNone << upperNoneHead;

    Answers spacedNone;
    spacedNone.refresh = " none";
    HeadBlock spacedNoneHead = minimalHead();
    spacedNoneHead.insert(2, R"(<META HTTP-EQUIV="Refresh" CONTENT=" none">)");
    QTest::newRow("refresh with a space is a value") << spacedNone << spacedNoneHead;

    Answers spaces;
    spaces.keywords = "  ";
    HeadBlock spacesHead = minimalHead();
    spacesHead.insert(2, R"(<META NAME="Keywords" CONTENT="  ">)");
    QTest::newRow("spaces only are present") << spaces << spacesHead;

    Answers twoLines;
    twoLines.description = "first line\r\nsecond line";
    twoLines.keywords = "cats\r\ndogs\r\n";
    HeadBlock twoLinesHead = minimalHead();
    twoLinesHead.insert(2, R"(<META NAME="Keywords" CONTENT="cats">)");
    twoLinesHead.insert(4, R"(<META NAME="Description" CONTENT="first line">)");
    QTest::newRow("memos give their first line") << twoLines << twoLinesHead;

    Answers emptyFirstLine;
    emptyFirstLine.description = "\r\nsecond line";
    QTest::newRow("memo with an empty first line") << emptyFirstLine << minimalHead();

    Answers quoted;
    quoted.description = R"(The "best" cats & <dogs>)";
    quoted.title = R"(The "best" <cats>)";
    HeadBlock quotedHead = minimalHead();
    quotedHead.insert(3,
                      R"(<META NAME="Description" CONTENT="The &quot;best&quot; cats & <dogs>">)");
    quotedHead.insert(6, R"(<TITLE>The "best" <cats></TITLE>)");
    QTest::newRow("quote in a value, title verbatim") << quoted << quotedHead;

    Answers quotesEverywhere;
    quotesEverywhere.refresh = R"(5; URL="next.htm")";
    quotesEverywhere.keywords = R"("a")";
    quotesEverywhere.author = R"(Ann "Cat" Lee)";
    quotesEverywhere.email = R"(a"b)";
    quotesEverywhere.index = R"(i")";
    quotesEverywhere.follow = R"("f)";
    quotesEverywhere.pragma = R"(no"cache)";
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
               R"(<META NAME="Robots" CONTENT="i&quot;, &quot;f">)",
               R"(<META HTTP-EQUIV="Pragma" CONTENT="No-Cache">)",
               ContentType,
               "</HEAD>",
           };

    Answers authorOnly;
    authorOnly.author = "Ann";
    HeadBlock authorOnlyHead = minimalHead();
    authorOnlyHead.insert(2, R"(<META NAME="Author" CONTENT="Ann">)");
    QTest::newRow("author without e-mail") << authorOnly << authorOnlyHead;

    Answers emailOnly;
    emailOnly.email = "ann@example.org";
    HeadBlock emailOnlyHead = minimalHead();
    emailOnlyHead.insert(2, R"(<META NAME="Reply-To" CONTENT="ann@example.org">)");
    QTest::newRow("e-mail without author") << emailOnly << emailOnlyHead;

    Answers cyrillic;
    cyrillic.title = "\xca\xee\xf8\xea\xe8";
    HeadBlock cyrillicHead = minimalHead();
    cyrillicHead.insert(5, "<TITLE>\xca\xee\xf8\xea\xe8</TITLE>");
    QTest::newRow("Windows-1251 bytes unchanged") << cyrillic << cyrillicHead;
}

void TestHeadComposer::compose()
{
    QFETCH(Answers, answers);
    QFETCH(HeadBlock, expected);

    const AnswerFiles files(m_dir->path());
    answers.writeTo(files);
    const HeadBlock block = composeHead(files);
    QCOMPARE(block, expected);
}

void TestHeadComposer::composeForPageEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("UTF-8") << QByteArray("utf-8");
    QTest::newRow("KOI8-R") << QByteArray("koi8-r");
    QTest::newRow("Shift_JIS") << QByteArray("shift_jis");
}

// The head declares the encoding of the page it is written into; every other line stays as it is.
void TestHeadComposer::composeForPageEncoding()
{
    QFETCH(QByteArray, encoding);
    const AnswerFiles files(m_dir->path());
    Answers answers;
    answers.title = "Cats";
    answers.writeTo(files);
    const HeadBlock block = composeHead(files, TextEncoding::named(encoding));
    HeadBlock expected = minimalHead();
    expected[4] =
        R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=)" + encoding + "\">";
    expected.insert(5, "<TITLE>Cats</TITLE>");
    QCOMPARE(block, expected);
}

void TestHeadComposer::secondComposeStartsEmpty()
{
    const AnswerFiles files(m_dir->path());
    Answers().writeTo(files);
    QCOMPARE(composeHead(files), minimalHead());
    QCOMPARE(composeHead(files), minimalHead());
}

void TestHeadComposer::missingAnswerFileStopsCompose_data()
{
    QTest::addColumn<QString>("missing");
    for (const QString &name :
         {AnswerFileName::Refresh, AnswerFileName::Keywords, AnswerFileName::AuthorReplyTo,
          AnswerFileName::Description, AnswerFileName::Robots, AnswerFileName::Pragma,
          AnswerFileName::Title})
        QTest::newRow(qPrintable(name)) << name;
}

void TestHeadComposer::missingAnswerFileStopsCompose()
{
    QFETCH(QString, missing);

    const AnswerFiles files(m_dir->path());
    Answers answers;
    answers.refresh = "30";
    answers.keywords = "k";
    answers.author = "a";
    answers.description = "d";
    answers.writeTo(files);
    QVERIFY(QFile::remove(files.pathOf(missing)));

    try {
        composeHead(files);
        QFAIL("no error");
    } catch (const InOutError &error) {
        QCOMPARE(error.code(), 2);
        QCOMPARE(error.message(), QString("File not found"));
    }
}

void TestHeadComposer::joinLines_data()
{
    QTest::addColumn<HeadBlock>("block");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("CR LF after every line")
        << HeadBlock{"<HTML>", "", "</HEAD>"} << QByteArray("<HTML>\r\n\r\n</HEAD>\r\n");
    QTest::newRow("empty block") << HeadBlock() << QByteArray();
}

void TestHeadComposer::joinLines()
{
    QFETCH(HeadBlock, block);
    QFETCH(QByteArray, text);

    QCOMPARE(tovrell::joinLines(block), text);
}

QTEST_GUILESS_MAIN(TestHeadComposer)
#include "tst_headcomposer.moc"
