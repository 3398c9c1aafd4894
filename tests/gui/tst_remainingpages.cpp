// SPDX-License-Identifier: GPL-3.0-or-later
// The row's remaining pages taken at once from the report step: the dry run lists what Apply
// would do to each page, Apply writes each as a single pass with Next alone would, Cancel stops
// between pages, a page changed since the dry run is skipped, and Undo puts every written page
// back. Step 11's Undo, and copies a closed wizard left, offered back at the next start.
#include "FileFixtures.h"
#include "NoChangePass.h"
#include "TestMain.h"
#include "WizardFixture.h"
#include "page/ApplyHead.h"
#include "page/PagePreview.h"
#include "safewrite/LeftUndoCopies.h"
#include "safewrite/SafeFileWriter.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace tovrell;
using namespace tovrell::gui;
using namespace fixtures;

namespace {

// "Описание" in KOI8-R.
const QByteArray Koi8Description = "\xEF\xD0\xC9\xD3\xC1\xCE\xC9\xC5";

// The row's pages after the first: one stating every answer, one silent, an XHTML one, a KOI8-R
// one, and one that is missing.
const QList<std::pair<QString, QByteArray>> &remainingPages()
{
    static const QList<std::pair<QString, QByteArray>> pages = {
        {"stating.htm",
         "<html><head><title>Own</title><meta name=description content=\"Own description\">"
         "<meta name=keywords content=own><meta name=robots content=\"noindex, follow\">"
         "<meta name=author content=Own><meta name=reply-to content=own@example.org>"
         "<meta http-equiv=refresh content=5><meta http-equiv=pragma content=no-cache>"
         "</head><body>stating</body></html>"},
        {"silent.htm", "<html><head></head><body>silent</body></html>"},
        {"page.xhtml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
         "xml:lang=\"ru\"><head><title>Страница</title></head><body>xhtml</body></html>\n"},
        {"koi8.htm", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                     "charset=koi8-r\"><meta name=description content=\"" +
                         Koi8Description + "\"></head><body>" + Koi8Description + "</body></html>"},
    };
    return pages;
}

const QString MissingPage = QStringLiteral("missing.htm");

// Each page's row as the list shows it, the changes under it after a colon.
QStringList listLines(QTreeView *list)
{
    const QAbstractItemModel *rows = list->model();
    QStringList lines;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex page = rows->index(row, 0);
        QStringList details;
        for (int detail = 0; detail < rows->rowCount(page); ++detail)
            details << rows->index(detail, 0, page).data().toString();
        lines << page.data().toString() +
                     (details.isEmpty() ? QString() : ": " + details.join("; "));
    }
    return lines;
}

} // namespace

class TestRemainingPages : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void offeredOnlyForTheRowsPageWithPagesAfterIt();
    void dryRunThenApplyWritesWhatSinglePassesWrite();
    void cancelStopsBetweenPages();
    void pageChangedSinceTheDryRunIsSkipped();
    void undoPutsBackEveryWrittenPage();
    void listSavedAsText();
    void stepElevenUndoesApplyUntilFinish();
    void copiesAClosedWizardLeftAreOfferedAtStart();

private:
    // Writes the row (the first page, then the remaining ones) in `folder`; the paths in order.
    QStringList writeRow(const QString &folder);
    // Goes through the steps on the row's first page, typing the standard answers, to the report
    // step, and takes the remaining pages: the dry run's list once it is complete.
    QStringList dryRun();
    QTreeView *list() const { return control<QTreeView>(ControlName::RemainingPagesList); }
};

QStringList TestRemainingPages::writeRow(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList row = {folder + "/first.htm"};
    writeFile(row.first(), FixturePage);
    for (const auto &[name, bytes] : remainingPages()) {
        row << folder + "/" + name;
        writeFile(row.last(), bytes);
    }
    row << folder + "/" + MissingPage;
    return row;
}

QStringList TestRemainingPages::dryRun()
{
    goToStep(9, true);
    click(ControlName::RemainingPagesButton);
    [&] { QTRY_VERIFY(control<QPushButton>(ControlName::RemainingApplyButton)->isVisible()); }();
    return listLines(list());
}

void TestRemainingPages::offeredOnlyForTheRowsPageWithPagesAfterIt()
{
    const QStringList row = writeRow(workPath("site"));
    m_form->openPages(row);
    goToStep(9, true);
    auto *offer = control<QPushButton>(ControlName::RemainingPagesButton);
    QVERIFY(offer->isVisible());
    QCOMPARE(offer->text(), QStringLiteral("Применить к остальным страницам (5)"));

    // A page typed by hand is no page of the row: nothing follows it.
    reopenWindow();
    m_form->openPages(row);
    chooseTarget(workPath("site/silent.htm"));
    goToStep(9, true);
    QVERIFY(!control<QPushButton>(ControlName::RemainingPagesButton)->isVisible());

    // Nor does anything follow the row's last page.
    reopenWindow();
    m_form->openPages({row[1]});
    goToStep(9, true);
    QVERIFY(!control<QPushButton>(ControlName::RemainingPagesButton)->isVisible());
}

void TestRemainingPages::dryRunThenApplyWritesWhatSinglePassesWrite()
{
    // What a single pass with Next alone writes on each page, right after the first page's pass.
    QList<QByteArray> expected;
    for (int page = 1; page <= remainingPages().size(); ++page) {
        const QStringList single = writeRow(workPath(QStringLiteral("single%1").arg(page)));
        reopenWindow();
        m_form->openPages({single[0], single[page]});
        goToStep(11, true);
        click(ControlName::BitBtn19);
        click(ControlName::BitBtn21);
        goToStep(11, false);
        click(ControlName::BitBtn19);
        expected << readFile(single[page]);
        click(ControlName::BitBtn21);
    }

    reopenWindow();
    const QStringList row = writeRow(workPath("site"));
    m_form->openPages(row);
    const QStringList planned = dryRun();
    QCOMPARE(planned.size(), 5);
    // The page that states every answer keeps them all.
    QVERIFY2(planned[0].startsWith(row[1] + ": ") && !planned[0].contains("Заголовок") &&
                 !planned[0].contains("Автор") && !planned[0].contains("Описание"),
             qPrintable(planned[0]));
    QVERIFY2(planned[1].contains("Заголовок: будет добавлен") &&
                 planned[1].contains("Автор: будет добавлен"),
             qPrintable(planned[1]));
    QVERIFY2(!planned[2].contains("Заголовок"), qPrintable(planned[2]));
    QVERIFY2(planned[3].contains("Автор: будет добавлен") && !planned[3].contains("Описание"),
             qPrintable(planned[3]));
    QCOMPARE(planned[4], row[5] + ": пропущена — " + NoFileMessage);
    for (int page = 1; page <= remainingPages().size(); ++page)
        QCOMPARE(readFile(row[page]), remainingPages()[page - 1].second); // nothing written yet

    click(ControlName::RemainingApplyButton);
    QVERIFY(control<QPushButton>(ControlName::RemainingFinishButton)->isVisible());
    for (int page = 1; page <= remainingPages().size(); ++page)
        QCOMPARE(readFile(row[page]), expected[page - 1]);
    QCOMPARE(readFile(row[0]), FixturePage); // the pass's own page waits for its own Apply
    const QStringList applied = listLines(list());
    QCOMPARE(applied.size(), 5);
    for (int page = 0; page < 4; ++page)
        QCOMPARE(applied[page], row[page + 1] + ": записана");
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());

    // Finish leads back to the pass's own page, and the row ends with it.
    click(ControlName::RemainingFinishButton);
    QCOMPARE(visibleStep(), 9);
    QVERIFY(!control<QPushButton>(ControlName::RemainingPagesButton)->isVisible());
    goToStep(11);
    click(ControlName::BitBtn19);
    click(ControlName::BitBtn21);
    QVERIFY(control<QLineEdit>(ControlName::LabeledEdit1)->text().isEmpty());
}

// Cancel pressed while the second page is written: that page is finished, the others are not
// touched.
void TestRemainingPages::cancelStopsBetweenPages()
{
    const QStringList row = writeRow(workPath("site"));
    m_form->openPages(row);
    dryRun();
    auto *progress = control<QProgressBar>(ControlName::RemainingPagesProgress);
    connect(progress, &QProgressBar::valueChanged, this, [this](int done) {
        if (done == 1)
            control<QPushButton>(ControlName::RemainingCancelButton)->click();
    });
    click(ControlName::RemainingApplyButton);

    QVERIFY(readFile(row[1]) != remainingPages()[0].second);
    QVERIFY(readFile(row[2]) != remainingPages()[1].second);
    QCOMPARE(readFile(row[3]), remainingPages()[2].second);
    QCOMPARE(readFile(row[4]), remainingPages()[3].second);
    const QStringList lines = listLines(list());
    QCOMPARE(lines[2], row[3] + ": не записана — запись остановлена");
    QCOMPARE(lines[4], row[5] + ": не записана — запись остановлена");
}

void TestRemainingPages::pageChangedSinceTheDryRunIsSkipped()
{
    const QStringList row = writeRow(workPath("site"));
    m_form->openPages(row);
    dryRun();
    const QByteArray changed =
        "<html><head><title>Changed</title></head><body>silent</body></html>";
    writeFile(row[2], changed);
    click(ControlName::RemainingApplyButton);
    QCOMPARE(readFile(row[2]), changed);
    QCOMPARE(listLines(list())[1], row[2] + ": пропущена — изменена после проверки");
    QVERIFY(readFile(row[1]) != remainingPages()[0].second);
}

// Every page written goes back byte for byte, with its mode and extended attributes.
void TestRemainingPages::undoPutsBackEveryWrittenPage()
{
    const QStringList row = writeRow(workPath("site"));
    QVERIFY(QFile::setPermissions(row[1], QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const bool attributes = run("setfattr", {"-n", "user.origin", "-v", "site", row[2]}) == 0;
    m_form->openPages(row);
    dryRun();
    click(ControlName::RemainingApplyButton);
    for (int page = 1; page <= 4; ++page)
        QVERIFY(readFile(row[page]) != remainingPages()[page - 1].second);

    click(ControlName::RemainingUndoButton);
    for (int page = 1; page <= 4; ++page)
        QCOMPARE(readFile(row[page]), remainingPages()[page - 1].second);
    QCOMPARE(statusOf(row[1]).st_mode & 07777, mode_t(0640));
    if (attributes) {
        QByteArray value;
        QCOMPARE(run("getfattr", {"--only-values", "-n", "user.origin", row[2]}, &value), 0);
        QCOMPARE(value, QByteArray("site"));
    }
    const QStringList lines = listLines(list());
    QCOMPARE(lines.size(), 4);
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(": восстановлена"), qPrintable(line));
    QVERIFY(control<QPushButton>(ControlName::RemainingFinishButton)->isVisible());
}

void TestRemainingPages::listSavedAsText()
{
    const QStringList row = writeRow(workPath("site"));
    m_form->openPages(row);
    const QStringList planned = dryRun();
    const QString saved = workPath("list.txt");
    m_dialogs->nextSaveNames << saved;
    click(ControlName::SaveListButton);
    QCOMPARE(m_dialogs->saveFilters, QStringList{"текстовые файлы (*.txt)"});
    const QString text = QString::fromUtf8(readFile(saved));
    QVERIFY2(text.startsWith("Будут изменены: 4, без изменений: 0, пропущены: 1\n\n"),
             qPrintable(text));
    // A line per page, its changes indented under it.
    QVERIFY2(text.contains(workPath("site/silent.htm") + "\n    Заголовок: будет добавлен\n"),
             qPrintable(text));
    QVERIFY(text.endsWith(planned.last() + '\n'));
}

// Step 11: once Apply has written the page, Undo puts it back; Finish lets the copy go.
void TestRemainingPages::stepElevenUndoesApplyUntilFinish()
{
    openFixturePageAt(11);
    auto *undo = control<QPushButton>(ControlName::UndoButton);
    QVERIFY(!undo->isVisible());
    click(ControlName::BitBtn19);
    QVERIFY(readFile(workPath("page.htm")) != FixturePage);
    QVERIFY(undo->isVisible());
    click(ControlName::UndoButton);
    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(!undo->isVisible());

    // Applied again and finished: the copy is gone, and nothing is offered at the next start.
    click(ControlName::BitBtn21);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    click(ControlName::BitBtn19);
    click(ControlName::BitBtn21);
    QVERIFY(findLeftUndoCopies(SafeFileWriter::defaultBackupFolder()).isEmpty());
}

// The wizard ended after Apply, before Finish (its copies left on disk): the next start asks,
// and puts the page back.
void TestRemainingPages::copiesAClosedWizardLeftAreOfferedAtStart()
{
    const QString path = workPath("page.htm");
    writeFile(path, FixturePage);
    {
        UndoSession left;
        const PageDescription page = describePage(path, PageKind::Existing, PageExtent::Whole);
        const PagePreview preview = draftFor(page, nochange::answersOnTheSteps(page));
        QVERIFY(
            applyHead(preview.page, preview.draft, "<HTML><HEAD></HEAD>\r\n", &left).succeeded());
    }
    QVERIFY(readFile(path) != FixturePage);
    m_dialogs->nextAnswers << true;
    reopenWindow();
    m_form->checkInterruptedWrites();
    waitForPageWork();
    QCOMPARE(m_dialogs->questions.size(), 1);
    QVERIFY(m_dialogs->questions.first().contains(QDir::toNativeSeparators(path)));
    QCOMPARE(readFile(path), FixturePage);
    QCOMPARE(visibleStep(), 1);
}

TEST_MAIN(TestRemainingPages, Widgets)
#include "tst_remainingpages.moc"
