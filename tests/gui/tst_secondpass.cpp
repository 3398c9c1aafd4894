// SPDX-License-Identifier: GPL-3.0-or-later
// Several pages of one site in one sitting: each step shows what the page says, and where it says
// nothing, what the last pass left there; nothing read at step 1 outlives a change to the page;
// the pages the wizard was started on are taken one after another, none skipped.
#include "TestMain.h"
#include "WindowTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How a page comes to step 1.
enum class Situation
{
    FirstPass,         // no pass before it
    AfterPass,         // after a pass on another page, with the standard answers typed
    NewPage,           // after that pass, made by Create new
    SamePageUnchanged, // after that pass: chosen, its title typed over, back and Next again
    SamePageChanged,   // the same, with the page changed on disk meanwhile
};

// What steps 2 to 8 show after a pass with the standard answers typed.
const QStringList StandardShown = {TitleAnswer,  DescriptionAnswer, KeywordsAnswer, "RadioButton2",
                                   AuthorAnswer, EmailAnswer,       RefreshAnswer,  "RadioButton6"};

// `shown` with the entries named replaced.
QStringList with(QStringList shown, const QList<std::pair<int, QString>> &entries)
{
    for (const auto &[index, text] : entries)
        shown[index] = text;
    return shown;
}

const QByteArray TitleOnly = "<head><title>Только заголовок</title></head><body>x";
const QString TypedTitle = QStringLiteral("Набрано");

} // namespace

class TestSecondPass : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup()
    {
        m_other.reset();
        m_otherDialogs.reset();
        m_otherAnswers.reset();
        tearDown();
    }

    void eachStepStartsFromThePageOrTheLastPass_data();
    void eachStepStartsFromThePageOrTheLastPass();
    void reportMarksWhatCameFromTheLastPass();
    void pagesGivenTakenWithNextAlone();
    void pageChangedSinceStepOneIsReadAgainAtDone();
    void refusedPageOfTheRowIsPassedOver();
    void finishAfterATypedPageReturnsToTheRow();
    void createNewKeepsStepOneStillWhileItWaits();

private:
    // Title, description, keywords, the robots button chosen, author, e-mail, refresh delay and
    // the caching button chosen, as steps 2 to 8 show them ("" where no button is chosen).
    QStringList shownOnSteps() const;
    // A pass on a page that says nothing, the standard answers typed, applied and finished.
    void standardPass();
    // A second window on the same pages, with answers and dialogs of its own: `drive` works it
    // with the fixture's helpers.
    void inOtherWindow(const std::function<void()> &drive);

    std::unique_ptr<QTemporaryDir> m_otherAnswers;
    std::unique_ptr<FakeUserDialogs> m_otherDialogs;
    std::unique_ptr<TForm1> m_other;
};

QStringList TestSecondPass::shownOnSteps() const
{
    const auto chosen = [this](const QStringList &buttons) {
        for (const QString &name : buttons) {
            if (control<QRadioButton>(name)->isChecked())
                return name;
        }
        return QString();
    };
    return {control<QLineEdit>(ControlName::LabeledEdit2)->text(),
            control<QPlainTextEdit>(ControlName::Memo1)->toPlainText(),
            control<QPlainTextEdit>(ControlName::Memo2)->toPlainText(),
            chosen({"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"}),
            control<QLineEdit>(ControlName::LabeledEdit3)->text(),
            control<QLineEdit>(ControlName::LabeledEdit4)->text(),
            control<QLineEdit>(ControlName::Edit1)->text(),
            chosen({"RadioButton5", "RadioButton6"})};
}

void TestSecondPass::standardPass()
{
    writeFile(workPath("earlier.htm"), "<html><body>earlier");
    chooseTarget(workPath("earlier.htm"));
    goToStep(11);
    click(ControlName::BitBtn19);
    click(ControlName::BitBtn21);
    QCOMPARE(visibleStep(), 1);
}

void TestSecondPass::inOtherWindow(const std::function<void()> &drive)
{
    if (!m_other) {
        m_otherAnswers = std::make_unique<QTemporaryDir>();
        m_otherDialogs = std::make_unique<FakeUserDialogs>();
        m_other =
            std::make_unique<TForm1>(*m_otherDialogs, tovrell::AnswerFiles(m_otherAnswers->path()));
        m_other->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_other.get()));
    }
    std::swap(m_form, m_other);
    std::swap(m_dialogs, m_otherDialogs);
    drive();
    std::swap(m_form, m_other);
    std::swap(m_dialogs, m_otherDialogs);
}

void TestSecondPass::eachStepStartsFromThePageOrTheLastPass_data()
{
    QTest::addColumn<int>("situation");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("shown");

    const QString title = QStringLiteral("Только заголовок");
    QTest::newRow("first pass: what the page does not say is empty")
        << int(Situation::FirstPass) << TitleOnly << QStringList{title, "", "", "", "", "", "", ""};
    QTest::newRow("a page stating everything")
        << int(Situation::AfterPass)
        << QByteArray("<head><meta charset=utf-8><title>Своё</title>"
                      "<meta name=description content=\"Своё описание\">"
                      "<meta name=keywords content=k><meta name=robots content=none>"
                      "<meta name=author content=Пётр><meta name=reply-to content=p@example.org>"
                      "<meta http-equiv=refresh content=9>"
                      "<meta name=generator content=\"Tovrell 1.0\"></head><body>x")
        << QStringList{"Своё", "Своё описание", "k", "RadioButton3",
                       "Пётр", "p@example.org", "9", "RadioButton5"};
    QTest::newRow("a page stating only its title")
        << int(Situation::AfterPass) << TitleOnly << with(StandardShown, {{0, title}});
    QTest::newRow("a page stating empty values: empty is said, not silent")
        << int(Situation::AfterPass)
        << QByteArray("<head><title></title><meta name=author content=\"\"></head><body>x")
        << with(StandardShown, {{0, ""}, {4, ""}});
    QTest::newRow("body text alone")
        << int(Situation::AfterPass) << QByteArray("<html><body>x") << StandardShown;
    QTest::newRow("an empty head")
        << int(Situation::AfterPass) << QByteArray("<!DOCTYPE html><html><head></head><body>x")
        << StandardShown;
    QTest::newRow("a new page") << int(Situation::NewPage) << QByteArray() << StandardShown;
    QTest::newRow("the same page, unchanged: what was typed stays")
        << int(Situation::SamePageUnchanged) << TitleOnly << with(StandardShown, {{0, TypedTitle}});
    QTest::newRow("the same page, changed: what was typed stays, the rest is read again")
        << int(Situation::SamePageChanged) << TitleOnly
        << with(StandardShown, {{0, TypedTitle}, {2, "new, k"}});
}

void TestSecondPass::eachStepStartsFromThePageOrTheLastPass()
{
    QFETCH(int, situation);
    QFETCH(QByteArray, page);
    QFETCH(QStringList, shown);

    if (Situation(situation) != Situation::FirstPass)
        standardPass();
    const QString path = workPath("page.htm");
    if (Situation(situation) == Situation::NewPage) {
        m_dialogs->nextSaveNames << path;
        click(ControlName::BitBtn1);
        QCOMPARE(m_form->targetKind(), tovrell::PageKind::New);
    } else {
        writeFile(path, page);
        chooseTarget(path);
    }
    click(ControlName::BitBtn2);
    QCOMPARE(visibleStep(), 2);
    if (Situation(situation) == Situation::SamePageUnchanged ||
        Situation(situation) == Situation::SamePageChanged) {
        typeOver(ControlName::LabeledEdit2, TypedTitle);
        click(ControlName::BitBtn4);
        if (Situation(situation) == Situation::SamePageChanged)
            writeFile(path, "<head><title>Новый</title><meta name=keywords content=\"new, k\">"
                            "</head><body>x");
        click(ControlName::BitBtn2);
    }
    QCOMPARE(shownOnSteps(), shown);
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());
}

// The report step says which of its changes come from the last pass rather than from the page;
// an answer typed over in this pass is this page's own.
void TestSecondPass::reportMarksWhatCameFromTheLastPass()
{
    standardPass();
    writeFile(workPath("page.htm"), TitleOnly);
    chooseTarget(workPath("page.htm"));
    goToStep(6, false);
    typeOver(ControlName::LabeledEdit3, QStringLiteral("Другой"));
    goToStep(9, false);

    const QString carried = QStringLiteral(" — как на прошлой странице");
    QCOMPARE(
        control<QLabel>(ControlName::Label25)->text().split(QLatin1Char('\n')),
        (QStringList{
            "Описание: будет добавлено" + carried, "Ключевые слова: будут добавлены" + carried,
            "Указания роботам: будут добавлены" + carried, "Автор: будет добавлен",
            "Адрес e-mail: будет добавлен" + carried, "Обновление: будет добавлено" + carried,
            "Запрет кэширования: будет добавлен" + carried, "Кодировка: будет указана utf-8"}));
    // The list fits the report step at its design size, scrolling where it must.
    auto *area = control<QWidget>(ControlName::ChangesArea);
    auto *done = control<QWidget>(ControlName::BitBtn17);
    QVERIFY(area->mapTo(done->parentWidget(), area->rect().bottomLeft()).y() < done->y());
}

// Three pages given on the command line, taken through with Next alone: the second, which states
// only its title, gets the first's other answers; the third keeps its own title and description
// and gets the author carried from the first.
void TestSecondPass::pagesGivenTakenWithNextAlone()
{
    writeFile(workPath("one.htm"),
              "<head><title>One</title><meta name=description content=\"D one\">"
              "<meta name=keywords content=k1><meta name=robots content=\"noindex, follow\">"
              "<meta name=author content=Ann><meta http-equiv=pragma content=no-cache>"
              "</head><body>1");
    writeFile(workPath("two.htm"), "<head><title>Two</title></head><body>2");
    writeFile(workPath("three.htm"),
              "<head><title>Three</title><meta name=description content=\"D three\"></head>"
              "<body>3");
    m_form->openPages({workPath("one.htm"), workPath("two.htm"), workPath("three.htm")});
    QList<QByteArray> written;
    for (int page = 0; page < 3; ++page) {
        goToStep(11, false);
        click(ControlName::BitBtn19);
        written << readFile(workPath(QStringList{"one.htm", "two.htm", "three.htm"}[page]));
        click(ControlName::BitBtn21);
    }
    QVERIFY(written[1].contains("<TITLE>Two</TITLE>"));
    for (const QByteArray line :
         {"<META NAME=\"Author\" CONTENT=\"Ann\">", "<META NAME=\"Keywords\" CONTENT=\"k1\">",
          "<META NAME=\"Description\" CONTENT=\"D one\">",
          "<META NAME=\"Robots\" CONTENT=\"noindex, follow\">"})
        QVERIFY2(written[1].contains(line), line.constData());
    QVERIFY(written[2].contains("<TITLE>Three</TITLE>"));
    QVERIFY(written[2].contains("<META NAME=\"Description\" CONTENT=\"D three\">"));
    QVERIFY(written[2].contains("<META NAME=\"Author\" CONTENT=\"Ann\">"));
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());
}

// Another window read the page at step 1; this one changes its description and applies. The
// other's Done says the page changed and shows the new description, and its Apply does not write
// the old one back.
void TestSecondPass::pageChangedSinceStepOneIsReadAgainAtDone()
{
    const QString page = workPath("page.htm");
    writeFile(page, "<head><title>T</title><meta name=description content=\"Old description\">"
                    "<meta name=robots content=all><meta name=generator content=\"Tovrell 1.0\">"
                    "</head><body>x");
    inOtherWindow([&] {
        chooseTarget(page);
        click(ControlName::BitBtn2);
        QCOMPARE(visibleStep(), 2);
    });
    chooseTarget(page);
    goToStep(3, false);
    typeOver(ControlName::Memo1, QStringLiteral("New description"));
    goToStep(11, false);
    click(ControlName::BitBtn19);
    QVERIFY(readFile(page).contains("CONTENT=\"New description\""));

    inOtherWindow([&] {
        QCOMPARE(control<QPlainTextEdit>(ControlName::Memo1)->toPlainText(),
                 QStringLiteral("Old description"));
        goToStep(11, false);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages.first().contains(QStringLiteral("был изменён")));
        QVERIFY(memoText(control<QPlainTextEdit>(ControlName::Memo4))
                    .contains(QStringLiteral("CONTENT=\"New description\"")));
        QCOMPARE(control<QPlainTextEdit>(ControlName::Memo1)->toPlainText(),
                 QStringLiteral("New description"));
        click(ControlName::BitBtn19);
    });
    QVERIFY(readFile(page).contains("CONTENT=\"New description\""));
    QVERIFY(!readFile(page).contains("Old description"));
}

// A page of the row that Next refuses is named and passed over: step 1 shows the next one.
void TestSecondPass::refusedPageOfTheRowIsPassedOver()
{
    QVERIFY(QDir(m_workDir->path()).mkdir("folder"));
    writeFile(workPath("b.htm"), FixturePage);
    m_form->openPages({workPath("missing.htm"), workPath("folder"), workPath("b.htm")});
    auto *field = control<QLineEdit>(ControlName::LabeledEdit1);
    auto *place = control<QLabel>(ControlName::Label26);

    for (const QString &refused : {workPath("missing.htm"), workPath("folder")}) {
        m_dialogs->clear();
        click(ControlName::BitBtn2);
        QCOMPARE(visibleStep(), 1);
        QCOMPARE(m_dialogs->beeps, 1);
        QCOMPARE(m_dialogs->messages,
                 QStringList{NoFileMessage + QStringLiteral("\n\nФайл %1 пропущен.").arg(refused)});
    }
    QCOMPARE(field->text(), workPath("b.htm"));
    QCOMPARE(place->text(), QStringLiteral("Страница 3 из 3"));
    QVERIFY(place->isVisible());
    click(ControlName::BitBtn2);
    QCOMPARE(visibleStep(), 2);
}

// A page typed by hand in the middle of the row: the count hides while the field holds it, and
// Finish comes back to the row's page, skipping none.
void TestSecondPass::finishAfterATypedPageReturnsToTheRow()
{
    for (const QString &name : {"a.htm", "b.htm", "typed.htm"})
        writeFile(workPath(name), FixturePage);
    m_form->openPages({workPath("a.htm"), workPath("b.htm")});
    auto *place = control<QLabel>(ControlName::Label26);
    QVERIFY(place->isVisible());
    chooseTarget(workPath("typed.htm"));
    QVERIFY(!place->isVisible());
    goToStep(11);
    click(ControlName::BitBtn19);
    click(ControlName::BitBtn21);

    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), workPath("a.htm"));
    QVERIFY(place->isVisible());
    QCOMPARE(place->text(), QStringLiteral("Страница 1 из 2"));
    goToStep(11);
    click(ControlName::BitBtn19);
    click(ControlName::BitBtn21);
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), workPath("b.htm"));
    QCOMPARE(place->text(), QStringLiteral("Страница 2 из 2"));
}

// Create new waits for another copy's lock on the page with the working step on screen and step
// 1's inputs still: Browse does nothing meanwhile. A lock it cannot get is told in Russian, as
// Apply tells it, and the page is left as it was.
void TestSecondPass::createNewKeepsStepOneStillWhileItWaits()
{
    const QString page = workPath("page.htm");
    writeFile(page, FixturePage);
    const int otherCopy = ::open(QFile::encodeName(page).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(otherCopy >= 0);
    QCOMPARE(::flock(otherCopy, LOCK_EX), 0);
    m_form->setPageLockWait(std::chrono::milliseconds(1500));
    int stepWhileWaiting = 0;
    QTimer::singleShot(600, [&] {
        stepWhileWaiting = visibleStep();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_form.get(),
                        Qt::Key_O, Qt::ControlModifier);
    });
    m_dialogs->nextSaveNames << page;
    m_dialogs->nextOpenNames << workPath("other.htm");

    click(ControlName::BitBtn1);
    ::close(otherCopy);

    QCOMPARE(stepWhileWaiting, 10);
    QCOMPARE(visibleStep(), 1);
    QVERIFY(m_dialogs->openFilters.isEmpty()); // Browse never ran
    QCOMPARE(m_dialogs->errors,
             QStringList{QStringLiteral("Файл сейчас записывает другая копия программы. "
                                        "Повторите попытку позже.")});
    QCOMPARE(readFile(page), FixturePage);
    QVERIFY(control<QWidget>(ControlName::LabeledEdit1)->isEnabled());
}

TEST_MAIN(TestSecondPass, Widgets)
#include "tst_secondpass.moc"
