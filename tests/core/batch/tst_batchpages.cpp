// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining pages of a row taken at once: the dry run says what Apply would do to each
// page, and Apply then writes each page as a pass with Next alone would, skipping a page
// changed since the dry run.
#include "FileFixtures.h"
#include "TestMain.h"
#include "batch/AppliedPage.h"
#include "batch/PlannedPage.h"
#include "page/ApplyHead.h"
#include "page/NextAlone.h"
#include "page/PagePreview.h"

#include "safewrite/LeftUndoCopies.h"

#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <QTest>

using namespace tovrell;
using namespace fixtures;

Q_DECLARE_METATYPE(tovrell::PlannedPage::Status)

namespace {

// The answers of a first pass: the ones a site shares, and a title of its own page.
Answers siteAnswers()
{
    Answers answers;
    answers.title = "Главная";
    answers.author = "Иван Петров";
    answers.email = "ivan@example.org";
    answers.robots = RobotsChoice{};
    answers.cachingAllowed = true;
    return answers;
}

// The pass of a user who chooses the page and presses Next on every step and Apply, after a
// pass that left `current`: what the page must hold after Apply to all.
QByteArray passWithNextAlone(const QString &path, const Answers &current)
{
    const PageDescription page = describePage(path, PageKind::Existing, PageExtent::Whole);
    const PagePreview preview = draftFor(page, answersWithNextAlone(page, current));
    const PageWriteResult result = applyHead(preview.page, preview.draft, preview.draft.preview);
    if (!result.succeeded())
        qWarning() << result.message();
    return readFile(path);
}

} // namespace

class TestBatchPages : public QObject
{
    Q_OBJECT

private slots:
    void dryRun_data();
    void dryRun();
    void applyWritesWhatAPassWithNextAloneWrites_data();
    void applyWritesWhatAPassWithNextAloneWrites();
    void pageChangedSinceTheDryRunIsSkipped();
    void refusedAndUnchangedPagesAreNotWritten();
    void killedDuringApplyLeavesEveryPageWholeAndItsCopies();
};

void TestBatchPages::dryRun_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<PlannedPage::Status>("status");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("a page that states nothing gets the shared answers")
        << QByteArray("<html><head></head><body>x</body></html>") << PlannedPage::Status::Changes
        << QStringList{"Заголовок: будет добавлен", "Автор: будет добавлен",
                       "Адрес e-mail: будет добавлен"};
    QTest::newRow("a page's own title stays, the silent author is added")
        << QByteArray("<html><head><title>Своя</title></head><body>x</body></html>")
        << PlannedPage::Status::Changes
        << QStringList{"Автор: будет добавлен", "Адрес e-mail: будет добавлен"};
    QTest::newRow("a page in an encoding the wizard cannot read is refused")
        << QByteArray("<html><head><meta charset=iso-2022-jp><title>\x1b$B$3\x1b(B</title>"
                      "</head><body>x</body></html>")
        << PlannedPage::Status::Refused << QStringList{"ISO-2022-JP"};
    QTest::newRow("a head too large to read is refused, not replaced unseen")
        << QByteArray("<html><head><title>x</title>") + QByteArray(MaxHeadSize + 10, ' ') +
               "<link rel=x></head><body>x</body></html>"
        << PlannedPage::Status::Refused << QStringList{"слишком велика"};
}

void TestBatchPages::dryRun()
{
    QFETCH(QByteArray, page);
    QFETCH(PlannedPage::Status, status);
    QFETCH(QStringList, says);

    QTemporaryDir folder;
    const QString path = folder.filePath("page.html");
    writeFile(path, page);
    const PlannedPage planned = planPage(path, siteAnswers());
    QCOMPARE(planned.status, status);
    const QString text = planned.text();
    for (const QString &words : says)
        QVERIFY2(text.contains(words), qPrintable(text));
    QCOMPARE(readFile(path), page);
}

void TestBatchPages::applyWritesWhatAPassWithNextAloneWrites_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char *name :
         {"sphinx.html", "legacy-1251.html", "docbook-xsl-xhtml.html", "texinfo.html", "blog.html"})
        QTest::newRow(name) << QStringLiteral(PAGES_FOLDER "/") + name;
}

void TestBatchPages::applyWritesWhatAPassWithNextAloneWrites()
{
    QFETCH(QString, fixture);

    QTemporaryDir folder;
    const QString batch = folder.filePath("batch.html");
    const QString single = folder.filePath("single.html");
    QVERIFY(QFile::copy(fixture, batch));
    QVERIFY(QFile::copy(fixture, single));
    const Answers current = siteAnswers();

    const PlannedPage planned = planPage(batch, current);
    QCOMPARE(planned.status, PlannedPage::Status::Changes);
    const AppliedPage applied = applyPlanned(planned, current);
    QCOMPARE(applied.status, AppliedPage::Status::Written);
    QCOMPARE(readFile(batch), passWithNextAlone(single, current));

    // Written once, the page has what the answers give: the next dry run leaves it alone.
    QCOMPARE(planPage(batch, current).status, PlannedPage::Status::Unchanged);
}

void TestBatchPages::pageChangedSinceTheDryRunIsSkipped()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("page.html");
    writeFile(path, "<html><head><title>a</title></head><body>x</body></html>");
    const PlannedPage planned = planPage(path, siteAnswers());
    QCOMPARE(planned.status, PlannedPage::Status::Changes);

    const QByteArray changed = "<html><head><title>b</title></head><body>x</body></html>";
    writeFile(path, changed);
    const AppliedPage applied = applyPlanned(planned, siteAnswers());
    QCOMPARE(applied.status, AppliedPage::Status::Skipped);
    QCOMPARE(readFile(path), changed);
    QVERIFY(applied.text().contains("изменена после проверки"));

    // A change to the body alone is no change to what the dry run planned: the page is written.
    writeFile(path, "<html><head><title>b</title></head><body>yy</body></html>");
    const PlannedPage again = planPage(path, siteAnswers());
    writeFile(path, "<html><head><title>b</title></head><body>zz</body></html>");
    QCOMPARE(applyPlanned(again, siteAnswers()).status, AppliedPage::Status::Written);
    QVERIFY(readFile(path).endsWith("<body>zz</body></html>"));
}

void TestBatchPages::refusedAndUnchangedPagesAreNotWritten()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("missing.html");
    const PlannedPage refused = planPage(missing, siteAnswers());
    QCOMPARE(refused.status, PlannedPage::Status::Refused);
    writeFile(missing, "<html><head></head><body>x</body></html>");
    const AppliedPage notWritten = applyPlanned(refused, siteAnswers());
    QCOMPARE(notWritten.status, AppliedPage::Status::Refused);
    QCOMPARE(readFile(missing), QByteArray("<html><head></head><body>x</body></html>"));

    const QString done = folder.filePath("done.html");
    writeFile(done, "<html><head></head><body>x</body></html>");
    passWithNextAlone(done, siteAnswers());
    const struct stat before = statusOf(done);
    const PlannedPage unchanged = planPage(done, siteAnswers());
    QCOMPARE(unchanged.status, PlannedPage::Status::Unchanged);
    QCOMPARE(applyPlanned(unchanged, siteAnswers()).status, AppliedPage::Status::Unchanged);
    const struct stat after = statusOf(done);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The program killed while it writes the remaining pages: every page is whole, as it was or as
// Apply writes it, and the copies for Undo of those written are found at the next start and put
// each page back.
void TestBatchPages::killedDuringApplyLeavesEveryPageWholeAndItsCopies()
{
    QTemporaryDir folder;
    const QString copies = folder.filePath("undo");
    QByteArray body;
    for (int line = 0; body.size() < (1 << 20); ++line)
        body += "<p>Line " + QByteArray::number(line) + " of a long page.</p>\n";
    const QByteArray original = "<html><head><title>Page</title></head><body>\n" + body;
    QStringList pages;
    QList<QByteArray> written;
    for (int page = 0; page < 40; ++page) {
        pages << folder.filePath(QStringLiteral("page%1.html").arg(page));
        writeFile(pages.last(), original);
        const QString single = folder.filePath(QStringLiteral("single%1.html").arg(page));
        writeFile(single, original);
        written << passWithNextAlone(single, siteAnswers());
    }
    std::vector<PlannedPage> planned;
    for (const QString &page : pages)
        planned.push_back(planPage(page, siteAnswers()));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        UndoSession undo(copies);
        for (const PlannedPage &page : planned)
            applyPlanned(page, siteAnswers(), &undo);
        ::_exit(0);
    }
    // Killed once a few pages are written, while the others wait or are being written.
    while (readFile(pages[3]) == original)
        QThread::usleep(200);
    ::kill(child, SIGKILL);
    QCOMPARE(waitFor(child), -1);

    int changed = 0;
    for (int page = 0; page < pages.size(); ++page) {
        const QByteArray now = readFile(pages[page]);
        QVERIFY2(now == original || now == written[page], qPrintable(pages[page]));
        changed += now != original;
    }
    QVERIFY(changed >= 4);
    QVERIFY2(changed < pages.size(), "the kill came after the last page");

    // A copy for each page written; and, when the kill came between the record of a write and
    // the page taking its new place, one more, whose page still holds the copy's bytes: putting
    // it back changes nothing, and succeeds.
    const QList<LeftUndoCopy> left = findLeftUndoCopies(copies);
    QVERIFY(left.size() == changed || left.size() == changed + 1);
    for (const LeftUndoCopy &copy : left) {
        const PageWriteResult result = undoLeftApply(copy);
        QVERIFY2(result.succeeded(), qPrintable(result.message()));
    }
    for (const QString &page : pages)
        QCOMPARE(readFile(page), original);
}

TEST_MAIN(TestBatchPages, Core)
#include "tst_batchpages.moc"
