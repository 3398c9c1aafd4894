// SPDX-License-Identifier: GPL-3.0-or-later
// An existing page's head in the real window: the answers it gives come back into the steps,
// the preview shows what Apply keeps, and a page the wizard wrote comes back the same.
#include "TestMain.h"
#include "WindowTest.h"
#include "page/ExistingHead.h"

#include <QRandomGenerator>

namespace {

QByteArray pageFile(const QString &name)
{
    return readFile(QStringLiteral(PAGES_FOLDER "/") + name);
}

// A random answer of up to `length` characters, as a person may type it: letters of both
// alphabets, digits, spaces, quotes, ampersands, angle brackets, and a character
// Windows-1251 lacks.
QString randomAnswer(QRandomGenerator &random, int length)
{
    // Letters Windows-1251 lacks (é, 日, ✓) are kept by the answers as references.
    static const QString pool = QStringLiteral("abcXYZ абвЁЖЯ 0123 \"'&<>;,.-✓é日");
    QString text;
    for (int i = random.bounded(length + 1); i > 0; --i)
        text += pool[random.bounded(int(pool.size()))];
    return text;
}

} // namespace

class TestExistingPageHead : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void pageAnswersComeBack();
    void robotsDirectivesAloneMeanIndexFollow();
    void wizardReferencesShowAsLetters();
    void reportListsWhatApplyChanges();
    void reportNamesTheGeneratorTheSphinxPageLoses();
    void pageChangedAfterDoneIsNotOverwritten();
    void modernPageKeepsItsHead();
    void keptLineDeletedInPreviewLeavesThePage();
    void tooLargeHeadIsReplacedWhole();
    void pageWrittenByTheWizardComesBackTheSame_data();
    void pageWrittenByTheWizardComesBackTheSame();

private:
    // Sets every answer and walks from step 2 to the preview.
    void answerAll(const QStringList &texts, int robots, bool caching);
    // Done, then Apply, on step 9; the page's bytes afterwards.
    QByteArray doneAndApply(const QString &page);
};

void TestExistingPageHead::pageAnswersComeBack()
{
    writeFile(workPath("page.htm"),
              "<html><head><title>Old &amp; \xD0\xBD\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9</title>"
              "<meta charset=utf-8>"
              "<meta name=\"description\" content=\"A &quot;quoted&quot; word\">"
              "<meta name=keywords content=\"a, b\"><meta name=author content=Ann>"
              "<meta name=reply-to content=ann@example.org>"
              "<meta http-equiv=refresh content=\"15\">"
              "<meta name=robots content=\"NOINDEX, follow\">"
              "<meta http-equiv=pragma content=no-cache></head><body>x");
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);

    QCOMPARE(visibleStep(), 2);
    QCOMPARE(control<QLineEdit>("LabeledEdit2")->text(), QStringLiteral("Old & новый"));
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("A \"quoted\" word"));
    QCOMPARE(control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("a, b"));
    QCOMPARE(control<QLineEdit>("LabeledEdit3")->text(), QStringLiteral("Ann"));
    QCOMPARE(control<QLineEdit>("LabeledEdit4")->text(), QStringLiteral("ann@example.org"));
    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("15"));
    QVERIFY(control<QRadioButton>("RadioButton4")->isChecked()); // noindex, follow
    QVERIFY(control<QRadioButton>("RadioButton6")->isChecked()); // no caching
}

// A robots value of other directives alone means index, follow: the page makes that choice.
void TestExistingPageHead::robotsDirectivesAloneMeanIndexFollow()
{
    writeFile(workPath("page.htm"),
              "<head><title>New title</title><meta name=robots content=noarchive></head><body>");
    control<QRadioButton>(ControlName::RadioButton2)->setChecked(true);
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);

    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit2)->text(), QStringLiteral("New title"));
    QVERIFY(control<QRadioButton>(ControlName::RadioButton1)->isChecked());
}

// The answer files write a letter Windows-1251 lacks as its reference; read back from the page,
// the field shows the letter, and storing it again gives the same reference.
void TestExistingPageHead::wizardReferencesShowAsLetters()
{
    writeFile(workPath("page.htm"),
              "<head><meta charset=utf-8><title>Caf&#233; &#26085; &#65;</title></head><body>");
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit2)->text(),
             QString::fromUtf8("Caf\xC3\xA9 \xE6\x97\xA5 A"));
    click(ControlName::BitBtn3);
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("Caf&#233; &#26085; A\r\n"));
}

// The report step lists what Apply changes in the page's head, in a few words a line.
void TestExistingPageHead::reportListsWhatApplyChanges()
{
    writeFile(workPath("page.htm"),
              "<head><title>Old</title><meta name=keywords content=k>"
              "<meta name=robots content=\"index, follow\">"
              "<meta http-equiv=Cache-Control content=no-cache></head><body>");
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);
    typeOver(ControlName::LabeledEdit2, QStringLiteral("New"));
    click(ControlName::BitBtn3);
    typeOver(ControlName::Memo1, QStringLiteral("A description"));
    click(ControlName::BitBtn5);
    control<QPlainTextEdit>(ControlName::Memo2)->clear();
    goToStep(8, false);
    click(ControlName::RadioButton5);
    click(ControlName::BitBtn15);

    QCOMPARE(visibleStep(), 9);
    const QString report = control<QLabel>(ControlName::Label25)->text();
    QCOMPARE(report.split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("Заголовок: изменится"),
                          QStringLiteral("Описание: будет добавлено"),
                          QStringLiteral("Ключевые слова: будут удалены"),
                          QStringLiteral("Кодировка: будет указана windows-1251"),
                          QStringLiteral("Внимание: строка Cache-Control или Expires страницы "
                                         "запрещает кэширование, хотя выбрано \"Да, можно\".")}));
}

// A real Sphinx page, taken through the steps as it stands (it chooses neither robots nor
// caching, so a first pass picks index, follow and caching allowed): the report names the
// program whose Generator line the wizard's replaces, as the page spells it.
void TestExistingPageHead::reportNamesTheGeneratorTheSphinxPageLoses()
{
    writeFile(workPath("page.html"), pageFile(QStringLiteral("sphinx.html")));
    chooseTarget(workPath("page.html"));
    goToStep(5, false);
    click(ControlName::RadioButton1);
    goToStep(8, false);
    click(ControlName::RadioButton5);
    click(ControlName::BitBtn15);
    QCOMPARE(visibleStep(), 9);

    QCOMPARE(
        control<QLabel>(ControlName::Label25)->text().split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("Указания роботам: будут добавлены"),
                     QStringLiteral("Генератор: Docutils 0.19: https://docutils.sourceforge.io/ "
                                    "заменится на Tovrell 1.0")}));
}

// A page another program changed after Done is not written over: the wizard says so and offers
// to read it again, answers kept.
void TestExistingPageHead::pageChangedAfterDoneIsNotOverwritten()
{
    openFixturePageAt(11);
    const QByteArray changed = "<head><link rel=stylesheet href=new.css></head><body>new</body>";
    writeFile(workPath("page.htm"), changed);
    m_dialogs->nextAnswers = {false};

    click(ControlName::BitBtn19);

    QCOMPARE(readFile(workPath("page.htm")), changed);
    QCOMPARE(m_dialogs->questions.size(), 1);
    QVERIFY(m_dialogs->questions.first().contains(QStringLiteral("был изменён другой программой")));
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isVisible());

    m_dialogs->nextAnswers = {true};
    click(ControlName::BitBtn19);
    QCOMPARE(visibleStep(), 11);
    QVERIFY(memoText(control<QPlainTextEdit>(ControlName::Memo4)).contains("new.css"));
    click(ControlName::BitBtn19);
    QVERIFY(readFile(workPath("page.htm")).contains("<link rel=stylesheet href=new.css>"));
    QVERIFY(readFile(workPath("page.htm")).endsWith("<body>new</body>"));
}

// A page of today: its document type, language, stylesheets, scripts and other META stay,
// on screen in the preview and in the page; the wizard's own lines replace the rest.
void TestExistingPageHead::modernPageKeepsItsHead()
{
    writeFile(workPath("page.htm"), pageFile("boilerplate.html"));
    chooseTarget(workPath("page.htm"));
    goToStep(11);

    const QString preview = memoText(control<QPlainTextEdit>("Memo4"));
    QVERIFY(preview.startsWith(
        QStringLiteral("<!DOCTYPE html>\r\n<HTML lang=\"ru\" class=\"no-js\">\r\n")));
    QVERIFY(preview.contains(
        QStringLiteral("<meta name=\"theme-color\" content=\"#fafafa\">\r\n</HEAD>\r\n")));

    click(ControlName::BitBtn19);

    const tovrell::TextEncoding utf8 = tovrell::TextEncoding::utf8();
    QByteArray head = utf8.encode(tovrell::TextEncoding::windows1251().decode(StandardHead));
    head.replace("charset=windows-1251", "charset=utf-8");
    head.replace("<HTML>", "<HTML lang=\"ru\" class=\"no-js\">");
    head.replace("</HEAD>",
                 "<meta http-equiv=\"x-ua-compatible\" content=\"ie=edge\">\r\n"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
                 "<link rel=\"manifest\" href=\"site.webmanifest\">\r\n"
                 "<link rel=\"apple-touch-icon\" href=\"icon.png\">\r\n"
                 "<link rel=\"stylesheet\" href=\"css/normalize.css\">\r\n"
                 "<link rel=\"stylesheet\" href=\"css/main.css\">\r\n"
                 "<meta name=\"theme-color\" content=\"#fafafa\">\r\n</HEAD>");
    const QByteArray page = pageFile("boilerplate.html");
    QByteArray body = page.mid(page.indexOf("<body>"));
    body.replace("\n", "\r\n");
    QCOMPARE(readFile(workPath("page.htm")), "<!DOCTYPE html>\r\n" + head + body);
}

// A kept line the user deletes in the preview is not written: it has been on screen.
void TestExistingPageHead::keptLineDeletedInPreviewLeavesThePage()
{
    writeFile(workPath("page.htm"),
              "<head><link rel=stylesheet href=a.css><script src=old.js></script></head><body>x");
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    auto *preview = control<QPlainTextEdit>("Memo4");
    QString text = preview->toPlainText();
    QVERIFY(text.contains(QStringLiteral("<script src=old.js></script>\n")));
    preview->setPlainText(text.remove(QStringLiteral("<script src=old.js></script>\n")));

    click(ControlName::BitBtn19);

    const QByteArray written = readFile(workPath("page.htm"));
    QVERIFY(written.contains("<link rel=stylesheet href=a.css>\r\n</HEAD>\r\n<body>x"));
    QVERIFY(!written.contains("old.js"));
}

// Far more in front of <body than any head: the user is told before Apply that it will be
// replaced whole, as it always was.
void TestExistingPageHead::tooLargeHeadIsReplacedWhole()
{
    const QByteArray huge = "<head><script>" +
                            QByteArray("var a = 1;\n").repeated(tovrell::MaxHeadSize / 11 + 1) +
                            "</script></head>";
    writeFile(workPath("page.htm"), huge + "<body>x");
    chooseTarget(workPath("page.htm"));
    goToStep(11);

    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().contains(QStringLiteral("заменена целиком")));
    click(ControlName::BitBtn19);
    QCOMPARE(readFile(workPath("page.htm")), StandardHead + "<body>x");
}

void TestExistingPageHead::answerAll(const QStringList &texts, int robots, bool caching)
{
    control<QLineEdit>("LabeledEdit2")->setText(texts[0]);
    click(ControlName::BitBtn3);
    control<QPlainTextEdit>("Memo1")->setPlainText(texts[1]);
    click(ControlName::BitBtn5);
    control<QPlainTextEdit>("Memo2")->setPlainText(texts[2]);
    click(ControlName::BitBtn7);
    click(QStringLiteral("RadioButton%1").arg(robots));
    click(ControlName::BitBtn9);
    control<QLineEdit>("LabeledEdit3")->setText(texts[3]);
    control<QLineEdit>("LabeledEdit4")->setText(texts[4]);
    click(ControlName::BitBtn11);
    control<QLineEdit>("Edit1")->setText(texts[5]);
    click(ControlName::BitBtn13);
    click(caching ? ControlName::RadioButton5 : ControlName::RadioButton6);
    click(ControlName::BitBtn15);
}

QByteArray TestExistingPageHead::doneAndApply(const QString &page)
{
    click(ControlName::BitBtn17);
    click(ControlName::BitBtn19);
    click(ControlName::BitBtn21);
    return readFile(page);
}

void TestExistingPageHead::pageWrittenByTheWizardComesBackTheSame_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("UTF-8 page") << QStringLiteral("boilerplate.html");
    QTest::newRow("Windows-1251 page") << QStringLiteral("legacy-1251.html");
}

// A page the wizard wrote, chosen again in a fresh window and taken through every step with
// Next alone, then Done and Apply, comes out byte for byte the same: over many random answer
// sets, with robots directives beyond the four choices and letters the answers keep as
// references. Everything the second pass writes comes from the page.
void TestExistingPageHead::pageWrittenByTheWizardComesBackTheSame()
{
    QFETCH(QString, fixture);
    const QString page = workPath("page.htm");
    QByteArray start = pageFile(fixture);
    const qsizetype headEnd = start.toLower().indexOf("</head>");
    QVERIFY(headEnd > 0);
    start.insert(headEnd, "<meta name=\"robots\" content=\"index, noarchive, max-snippet:-1\">\n");
    writeFile(page, start);
    QRandomGenerator random(20261214);
    for (int round = 0; round < 12; ++round) {
        QStringList texts;
        for (const int length : {30, 200, 60, 30, 30, 0})
            texts << randomAnswer(random, length);
        texts[5] = random.bounded(2) ? QString::number(random.bounded(100)) : QString();
        chooseTarget(page);
        click(ControlName::BitBtn2);
        answerAll(texts, 1 + random.bounded(4), random.bounded(2));
        const QByteArray written = doneAndApply(page);
        QVERIFY(written.contains(", noarchive, max-snippet:-1\">"));

        reopenWindow();
        chooseTarget(page);
        for (const char *next : {"BitBtn2", "BitBtn3", "BitBtn5", "BitBtn7", "BitBtn9", "BitBtn11",
                                 "BitBtn13", "BitBtn15"})
            click(QString::fromLatin1(next));
        QCOMPARE(visibleStep(), 9);
        const QByteArray again = doneAndApply(page);
        QVERIFY2(again == written, qPrintable(QStringLiteral("round %1: %2\n---\n%3")
                                                  .arg(round)
                                                  .arg(QString::fromUtf8(written.left(1500)),
                                                       QString::fromUtf8(again.left(1500)))));
        QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    }
}

TEST_MAIN(TestExistingPageHead, Widgets)
#include "tst_existingpagehead.moc"
