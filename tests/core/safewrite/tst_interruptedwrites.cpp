// SPDX-License-Identifier: GPL-3.0-or-later
// Backups left by a write in place that never finished are found again, and only those: a
// write still running, or one that never began or already ended, is not offered.
#include "FaultyDiskWrites.h"
#include "FileFixtures.h"
#include "page/ApplyHead.h"
#include "safewrite/InterruptedWrites.h"
#include "safewrite/SafeFileWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

const QByteArray Original = "<head>old</head>\r\n<body>" + QByteArray(5000, 'o') + "</body>";
const QByteArray NewBytes = "<HTML>" + QByteArray(8000, 'n') + "</HTML>";

} // namespace

class TestInterruptedWrites : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void killedWriteIsFoundAndRestored();
    void writeThatCouldNotBeUndoneIsFound();
    void runningWriteIsLeftAlone();
    void leftoversAreCleared_data();
    void leftoversAreCleared();
    void restoreMakesAMissingPageAgain();
    void laterWriteKeepsTheBackup();
    void backupGoneCannotBeOpened();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString page() const { return path("page.htm"); }
    QString realPage() const { return QFileInfo(page()).canonicalFilePath(); }
    // The page with a second hard link, so that it is written in place.
    void makeLinkedPage();
    // A copy of the program killed in the middle of writing the page in place.
    void killWriterMidway();
    SafeFileWriter writer() const { return SafeFileWriter(page(), m_backups); }

    QScopedPointer<QTemporaryDir> m_dir;
    QString m_backups;
};

void TestInterruptedWrites::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_backups = path("backups");
}

void TestInterruptedWrites::makeLinkedPage()
{
    writeFile(page(), Original);
    QCOMPARE(::link(QFile::encodeName(page()).constData(),
                    QFile::encodeName(path("other.htm")).constData()),
             0);
}

void TestInterruptedWrites::killWriterMidway()
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.breakOffAfter = 1000;
        faults.atBreakOff = [] { ::_exit(9); };
        SafeFileWriter killed(page(), m_backups, faults);
        killed.write(bytes(NewBytes));
        ::_exit(1);
    }
    QCOMPARE(waitFor(child), 9);
}

void TestInterruptedWrites::killedWriteIsFoundAndRestored()
{
    makeLinkedPage();
    killWriterMidway();
    QCOMPARE(readFile(page()), NewBytes.left(1000) + Original.mid(1000)); // mixed

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().page, realPage());
    QCOMPARE(readFile(found.first().backup), Original);
    QCOMPARE(findInterruptedWrites(m_backups).size(), 1); // found again until restored

    QVERIFY(restoreInterruptedWrite(found.first()).succeeded());
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(readFile(path("other.htm")), Original); // in place: every link sees it
    QVERIFY(entriesOf(m_backups).isEmpty());
    QVERIFY(findInterruptedWrites(m_backups).isEmpty());
}

// A failed write whose original could not be put back leaves its backup to be offered.
void TestInterruptedWrites::writeThatCouldNotBeUndoneIsFound()
{
    makeLinkedPage();
    FaultyDiskWrites faults;
    faults.breakOffAfter = 10;
    faults.restoreFails = true;
    SafeFileWriter failing(page(), m_backups, faults);
    const WriteOutcome outcome = failing.write(bytes(NewBytes));
    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::KeptAside));

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().backup, outcome.backupPath);
    QCOMPARE(found.first().page, realPage());
}

// Another copy writing the page holds its backup: it is neither offered nor cleared away.
void TestInterruptedWrites::runningWriteIsLeftAlone()
{
    makeLinkedPage();
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const WriteOutcome outcome = writer().write([ready](const ReadAt &, const WritePiece &out) {
            (void)::write(ready[1], "!", 1);
            ::usleep(300 * 1000);
            return out(NewBytes.constData(), NewBytes.size());
        });
        ::_exit(outcome.kind == WriteOutcome::Kind::Written ? 0 : 1);
    }
    ::close(ready[1]);
    char signal;
    QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));
    ::close(ready[0]);

    QVERIFY(findInterruptedWrites(m_backups).isEmpty());
    QCOMPARE(entriesOf(m_backups).size(), 2); // its copy and ticket

    QCOMPARE(waitFor(child), 0);
    QCOMPARE(readFile(page()), NewBytes);
    QVERIFY(entriesOf(m_backups).isEmpty());
}

void TestInterruptedWrites::leftoversAreCleared_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("cut off while copying: ticket and unfinished copy")
        << QStringList{"page.htm.abc.page", "page.htm.abc.part"};
    QTest::newRow("cut off before copying: ticket alone") << QStringList{"page.htm.abc.page"};
    QTest::newRow("cut off while clearing up: copy without ticket")
        << QStringList{"page.htm.abc.orig"};
    QTest::newRow("cut off while writing the ticket") << QStringList{"page.htm.abc.page.new"};
}

// What a write leaves when it is cut off before it touched the page, or after the page was
// whole again, is no interrupted write: it is deleted and nothing is offered.
void TestInterruptedWrites::leftoversAreCleared()
{
    QFETCH(QStringList, files);
    writeFile(page(), Original);
    QVERIFY(QDir().mkpath(m_backups));
    for (const QString &file : files)
        writeFile(m_backups + '/' + file, file.endsWith(".page") ? page().toUtf8() : Original);
    writeFile(m_backups + "/notes.txt", "the user's own");

    QVERIFY(findInterruptedWrites(m_backups).isEmpty());
    QCOMPARE(entriesOf(m_backups), QStringList{"notes.txt"});
    QCOMPARE(readFile(page()), Original);
}

// The page was deleted after the write was cut off: restoring makes it again.
void TestInterruptedWrites::restoreMakesAMissingPageAgain()
{
    makeLinkedPage();
    killWriterMidway();
    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);
    QCOMPARE(found.size(), 1);
    QVERIFY(QFile::remove(page()));

    QVERIFY(restoreInterruptedWrite(found.first()).succeeded());

    QCOMPARE(readFile(page()), Original);
    QVERIFY(entriesOf(m_backups).isEmpty());
}

// A later write of the same page, even one whose random names come out alike (as after a
// fork), never takes the interrupted write's backup for its own.
void TestInterruptedWrites::laterWriteKeepsTheBackup()
{
    makeLinkedPage();
    killWriterMidway();
    const QStringList left = entriesOf(m_backups);

    const WriteOutcome outcome = writer().write(bytes(NewBytes));

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::Written));
    QCOMPARE(entriesOf(m_backups), left);
    QCOMPARE(findInterruptedWrites(m_backups).size(), 1);
}

// A backup removed after it was found (by hand, say) is named as a file that cannot be opened,
// not taken for another copy at work; the page is left as it is.
void TestInterruptedWrites::backupGoneCannotBeOpened()
{
    makeLinkedPage();
    killWriterMidway();
    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);
    QCOMPARE(found.size(), 1);
    const QByteArray mixed = readFile(page());
    QVERIFY(QFile::remove(found.first().backup));

    const PageWriteResult result = restoreInterruptedWrite(found.first());

    QCOMPARE(int(result.outcome), int(PageWriteResult::Outcome::CannotOpen));
    QCOMPARE(result.path, found.first().backup);
    QCOMPARE(readFile(page()), mixed);
}

QTEST_GUILESS_MAIN(TestInterruptedWrites)
#include "tst_interruptedwrites.moc"
