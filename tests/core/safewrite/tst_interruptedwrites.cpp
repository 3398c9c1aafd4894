// SPDX-License-Identifier: GPL-3.0-or-later
// Backups left by a write in place that never finished are found again, and only those: a
// write still running, or one that never began or already ended, is not offered. Only what this
// program wrote is trusted, and a page is put back only over what the write left.
#include "FaultyDiskWrites.h"
#include "FileFixtures.h"
#include "TestMain.h"
#include "safewrite/BackupTicket.h"
#include "safewrite/InterruptedWrites.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/PageRestore.h"
#include "safewrite/SafeFileWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

const QByteArray Original = "<head>old</head>\r\n<body>" + QByteArray(5000, 'o') + "</body>";
const QByteArray NewBytes = "<HTML>" + QByteArray(8000, 'n') + "</HTML>";

using Backup = InterruptedWrite::Backup;
using Restore = RestoreOutcome::Kind;

// What is planted, or changed, after a write was cut off.
enum class Plant
{
    NamesAnotherFile, // the ticket names a file the user never chose
    NamesALink,       // the ticket names a link to the page
    PageMissing,      // the page was deleted
    PageChangedSince, // the page was written after the write was cut off
    BackupTruncated,  // the backup lost its last byte
    BackupChanged,    // one byte of the backup differs
    BackupForeign,    // the backup belongs to another user
    TicketFifo,       // a pipe where the ticket was
    TicketLink,       // a link to the ticket, which lies elsewhere
    TicketForeign,    // the ticket belongs to another user
    TicketOldFormat,  // the ticket holds nothing but a path
};

// What is done to the page after a write in place was cut off.
enum class Edit
{
    WrittenPart, // a byte changed where the write had been
    OldPart,     // a byte changed where it had not reached
    Replaced,    // another page of the same size copied over it
    Grown,       // a byte added at its end
    TimeOnly,    // nothing but its modification time moved on
};

// The modification time the page is given after the edit.
enum class TimeAfter
{
    OfTheCrash,  // the time the cut-off write left it
    OfTheBackup, // the time it had before the write, as `touch -d` or `cp -p` set it
    Later,       // a minute on
};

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
    void laterWriteKeepsTheBackup();
    void untrustedIsNeverRestored_data();
    void untrustedIsNeverRestored();
    void interruptedRestoreIsOfferedAgain_data();
    void interruptedRestoreIsOfferedAgain();
    void twoOffersForOnePage_data();
    void twoOffersForOnePage();
    void pageIsPutBackOnlyAsTheWriteLeftIt_data();
    void pageIsPutBackOnlyAsTheWriteLeftIt();
    void firstVersionTicketIsNeverRestored();
    void heldStartGoesInLast();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString page() const { return path("page.htm"); }
    QString realPage() const { return QFileInfo(page()).canonicalFilePath(); }
    // The page with a second hard link, so that it is written in place.
    void makeLinkedPage(const QByteArray &bytes = Original);
    // Runs `work` in a child process that ends, as a crash would, where `after` bytes have gone
    // through its disk: at the edge of a page of the file before them, where a killed process's
    // write stops.
    void killMidway(qint64 after, const std::function<void(DiskWrites &)> &work);
    // A copy of the program killed in the middle of writing `content` into the page in place.
    void killWriterMidway(qint64 after = 5000, const QByteArray &content = NewBytes);
    // The one backup's ticket.
    QString ticket() const;
    void plant(Plant what);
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

void TestInterruptedWrites::makeLinkedPage(const QByteArray &bytes)
{
    writeFile(page(), bytes);
    QCOMPARE(::link(native(page()).constData(), native(path("other.htm")).constData()), 0);
}

void TestInterruptedWrites::killMidway(qint64 after, const std::function<void(DiskWrites &)> &work)
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.breakOffAfter = after;
        faults.breaksAtPageEdge = true;
        faults.atBreakOff = [] { ::_exit(9); };
        work(faults);
        ::_exit(1);
    }
    QCOMPARE(waitFor(child), 9);
}

void TestInterruptedWrites::killWriterMidway(qint64 after, const QByteArray &content)
{
    killMidway(after, [this, &content](DiskWrites &disk) {
        SafeFileWriter(page(), m_backups, disk).write(bytes(content));
    });
}

QString TestInterruptedWrites::ticket() const
{
    const QStringList tickets = QDir(m_backups).entryList({"*.page"}, QDir::Files | QDir::System);
    return tickets.size() == 1 ? m_backups + '/' + tickets.first() : QString();
}

void TestInterruptedWrites::plant(Plant what)
{
    const QString ticketPath = ticket();
    const QString backup = ticketPath.chopped(5) + ".orig";
    const std::optional<BackupTicket> genuine = BackupTicket::parse(readFile(ticketPath));
    QVERIFY(genuine);
    BackupTicket planted = *genuine;
    QByteArray copy = readFile(backup);
    switch (what) {
    case Plant::NamesAnotherFile:
        writeFile(path("victim.htm"), Original);
        planted.pagePath = native(QFileInfo(path("victim.htm")).canonicalFilePath());
        writeFile(ticketPath, planted.header() + planted.backupLine());
        break;
    case Plant::NamesALink:
        QCOMPARE(::symlink(native(page()).constData(), native(path("link.htm")).constData()), 0);
        planted.pagePath = native(path("link.htm"));
        writeFile(ticketPath, planted.header() + planted.backupLine());
        break;
    case Plant::PageMissing:
        QVERIFY(QFile::remove(page()));
        QVERIFY(QFile::remove(path("other.htm")));
        break;
    case Plant::PageChangedSince: {
        QByteArray edited = readFile(page());
        edited[10] = 'E';
        writeFile(page(), edited);
        const qint64 later = nowNs() + 60 * qint64(1000000000);
        const timespec times[2] = {{0, UTIME_OMIT}, {later / 1000000000, later % 1000000000}};
        QCOMPARE(::utimensat(AT_FDCWD, native(page()).constData(), times, 0), 0);
        break;
    }
    case Plant::BackupTruncated:
        QCOMPARE(::truncate(native(backup).constData(), copy.size() - 1), 0);
        break;
    case Plant::BackupChanged:
        copy[100] = 'X';
        writeFile(backup, copy);
        break;
    case Plant::BackupForeign:
        QCOMPARE(::chown(native(backup).constData(), Nobody, Nobody), 0);
        break;
    case Plant::TicketFifo:
        QVERIFY(QFile::remove(ticketPath));
        QCOMPARE(::mkfifo(native(ticketPath).constData(), 0600), 0);
        break;
    case Plant::TicketLink:
        QVERIFY(QFile::rename(ticketPath, path("elsewhere.page")));
        QCOMPARE(
            ::symlink(native(path("elsewhere.page")).constData(), native(ticketPath).constData()),
            0);
        break;
    case Plant::TicketForeign:
        QCOMPARE(::chown(native(ticketPath).constData(), Nobody, Nobody), 0);
        break;
    case Plant::TicketOldFormat:
        writeFile(ticketPath, native(realPage()));
        break;
    }
}

void TestInterruptedWrites::killedWriteIsFoundAndRestored()
{
    makeLinkedPage();
    killWriterMidway();
    QCOMPARE(readFile(page()), NewBytes.left(4096) + Original.mid(4096)); // mixed

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().page, realPage());
    QCOMPARE(int(found.first().state), int(Backup::Whole));
    QCOMPARE(readFile(found.first().backup), Original);
    QCOMPARE(findInterruptedWrites(m_backups).size(), 1); // found again until restored

    QCOMPARE(int(restoreInterruptedPage(found.first()).kind), int(Restore::Restored));
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(readFile(path("other.htm")), Original); // in place: every link sees it
    QVERIFY(entriesOf(m_backups).isEmpty());         // and no new backup was taken
    QVERIFY(findInterruptedWrites(m_backups).isEmpty());
}

// A failed write whose original could not be put back leaves its backup to be offered. The write
// breaks off where the system's does, at the edge of a page of the file (a full disk refuses a
// page it cannot place).
void TestInterruptedWrites::writeThatCouldNotBeUndoneIsFound()
{
    makeLinkedPage();
    FaultyDiskWrites faults;
    faults.breakOffAfter = 5000;
    faults.breaksAtPageEdge = true;
    faults.restoreFails = true;
    SafeFileWriter failing(page(), m_backups, faults);
    const WriteOutcome outcome = failing.write(bytes(NewBytes));
    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::KeptAside));
    QCOMPARE(readFile(page()), NewBytes.left(4096) + Original.mid(4096));

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().backup, outcome.backupPath);
    QCOMPARE(found.first().page, realPage());
    QCOMPARE(int(restoreInterruptedPage(found.first()).kind), int(Restore::Restored));
    QCOMPARE(readFile(page()), Original);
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
    QTest::newRow("cut off before the ticket recorded the whole copy")
        << QStringList{"page.htm.abc.page", "page.htm.abc.orig"};
    QTest::newRow("cut off while clearing up: copy without ticket")
        << QStringList{"page.htm.abc.orig"};
    QTest::newRow("cut off while writing the ticket") << QStringList{"page.htm.abc.page.new"};
    QTest::newRow("cut off while writing a temporary file's ticket")
        << QStringList{"page.htm.abc.temp.new"};
}

// What a write leaves when it is cut off before it touched the page, or after the page was
// whole again, is no interrupted write: it is deleted and nothing is offered.
void TestInterruptedWrites::leftoversAreCleared()
{
    QFETCH(QStringList, files);
    writeFile(page(), Original);
    QVERIFY(QDir().mkpath(m_backups));
    QCOMPARE(::chmod(native(m_backups).constData(), 0700), 0);
    BackupTicket ticket;
    ticket.pagePath = native(realPage());
    ticket.inode = statusOf(page()).st_ino;
    ticket.device = statusOf(page()).st_dev;
    for (const QString &file : files)
        writeFile(m_backups + '/' + file, file.endsWith(".page") ? ticket.header() : Original);
    writeFile(m_backups + "/notes.txt", "the user's own");

    QVERIFY(findInterruptedWrites(m_backups).isEmpty());
    QCOMPARE(entriesOf(m_backups), QStringList{"notes.txt"});
    QCOMPARE(readFile(page()), Original);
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

void TestInterruptedWrites::untrustedIsNeverRestored_data()
{
    QTest::addColumn<Plant>("what");
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("restored");

    const int whole = int(Backup::Whole);
    const int damaged = int(Backup::Damaged);
    const int changed = int(Restore::Changed);
    QTest::newRow("ticket names a file the user never chose")
        << Plant::NamesAnotherFile << false << true << whole << changed;
    QTest::newRow("ticket names the page through a link")
        << Plant::NamesALink << false << true << whole << changed;
    QTest::newRow("page missing") << Plant::PageMissing << false << true << whole << changed;
    QTest::newRow("page changed since the write was cut off")
        << Plant::PageChangedSince << false << true << whole << changed;
    QTest::newRow("backup truncated")
        << Plant::BackupTruncated << false << true << damaged << int(Restore::Damaged);
    QTest::newRow("backup changed, same size")
        << Plant::BackupChanged << false << true << damaged << int(Restore::Damaged);
    QTest::newRow("backup of another user's")
        << Plant::BackupForeign << true << true << damaged << int(Restore::Damaged);
    QTest::newRow("ticket is a pipe") << Plant::TicketFifo << false << false << 0 << 0;
    QTest::newRow("ticket is a link") << Plant::TicketLink << false << false << 0 << 0;
    QTest::newRow("ticket of another user's") << Plant::TicketForeign << true << false << 0 << 0;
    QTest::newRow("ticket in no format of ours")
        << Plant::TicketOldFormat << false << false << 0 << 0;
}

// What the backup folder holds is offered only when this program wrote it, and put back only over
// the very page its write left; anything else stays as it is, the backup kept.
void TestInterruptedWrites::untrustedIsNeverRestored()
{
    QFETCH(Plant, what);
    QFETCH(bool, asRoot);
    QFETCH(bool, offered);
    QFETCH(int, state);
    QFETCH(int, restored);

    if (asRoot && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    makeLinkedPage();
    killWriterMidway();
    plant(what);
    const QByteArray left = readFile(page());
    const QStringList files = entriesOf(m_backups);
    const QStringList pages = entriesOf(m_dir->path());

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), offered ? 1 : 0);
    if (offered) {
        QCOMPARE(int(found.first().state), state);
        QCOMPARE(int(restoreInterruptedPage(found.first()).kind), restored);
    }
    QCOMPARE(readFile(page()), left);
    QCOMPARE(entriesOf(m_dir->path()), pages);
    if (what == Plant::NamesAnotherFile)
        QCOMPARE(readFile(path("victim.htm")), Original);
    QCOMPARE(entriesOf(m_backups), files); // nothing of it deleted
}

void TestInterruptedWrites::interruptedRestoreIsOfferedAgain_data()
{
    QTest::addColumn<qint64>("killedAfter");

    QTest::newRow("before its first byte") << qint64(0);
    QTest::newRow("midway") << qint64(6000);
    QTest::newRow("before its last byte") << qint64(3 * Original.size() - 1);
}

// A restore that is cut off in its turn leaves the backup and its ticket, and is offered again,
// whole; the second restore makes the page whole. The write was cut off three pages into the
// page, so the restore is cut off with none, some or all of them put back.
void TestInterruptedWrites::interruptedRestoreIsOfferedAgain()
{
    QFETCH(qint64, killedAfter);

    const QByteArray original = Original.repeated(3);
    makeLinkedPage(original);
    killWriterMidway(13000, QByteArray(20000, 'n'));
    QCOMPARE(readFile(page()), QByteArray(12288, 'n') + original.mid(12288));
    const QList<InterruptedWrite> first = findInterruptedWrites(m_backups);
    QCOMPARE(first.size(), 1);
    killMidway(killedAfter,
               [&first](DiskWrites &disk) { restoreInterruptedPage(first.first(), disk); });

    const QList<InterruptedWrite> again = findInterruptedWrites(m_backups);

    QCOMPARE(again.size(), 1);
    QCOMPARE(int(again.first().state), int(Backup::Whole));
    QCOMPARE(int(restoreInterruptedPage(again.first()).kind), int(Restore::Restored));
    QCOMPARE(readFile(page()), original);
    QVERIFY(entriesOf(m_backups).isEmpty());
}

void TestInterruptedWrites::twoOffersForOnePage_data()
{
    QTest::addColumn<bool>("newestFirst");

    QTest::newRow("restored oldest first") << false;
    QTest::newRow("the newest tried first") << true;
}

// Two writes of one page were cut off one after the other: the second backed up what the first
// left. The oldest is offered first, and only it is put back: the original is never lost.
void TestInterruptedWrites::twoOffersForOnePage()
{
    QFETCH(bool, newestFirst);

    makeLinkedPage();
    killWriterMidway();
    killWriterMidway(7000, QByteArray(9000, 'x'));
    const QByteArray mixed = readFile(page());

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 2);
    QVERIFY(found[0].madeNs < found[1].madeNs);
    QCOMPARE(readFile(found[0].backup), Original);
    if (newestFirst) {
        QCOMPARE(int(restoreInterruptedPage(found[1]).kind), int(Restore::Changed));
        QCOMPARE(readFile(page()), mixed);
    }
    QCOMPARE(int(restoreInterruptedPage(found[0]).kind), int(Restore::Restored));
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(int(restoreInterruptedPage(found[1]).kind), int(Restore::BackupGone));
    QCOMPARE(readFile(page()), Original);
    QVERIFY(entriesOf(m_backups).isEmpty());
}

void TestInterruptedWrites::pageIsPutBackOnlyAsTheWriteLeftIt_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<TimeAfter>("time");
    QTest::addColumn<int>("restored");

    const int changed = int(Restore::Changed);
    QTest::newRow("a written part edited, its time put back")
        << Edit::WrittenPart << TimeAfter::OfTheCrash << changed;
    QTest::newRow("an old part edited, its time put back")
        << Edit::OldPart << TimeAfter::OfTheCrash << changed;
    QTest::newRow("edited, its time set to the backup's")
        << Edit::WrittenPart << TimeAfter::OfTheBackup << changed;
    QTest::newRow("another page of its size copied over it with the backup's time")
        << Edit::Replaced << TimeAfter::OfTheBackup << changed;
    QTest::newRow("grown by a byte, its time put back")
        << Edit::Grown << TimeAfter::OfTheCrash << changed;
    QTest::newRow("touched, its bytes as the write left them")
        << Edit::TimeOnly << TimeAfter::Later << int(Restore::Restored);
}

// A page edited after a write was cut off is never written over, whatever size and time the edit
// left it with; one that holds nothing but what the write left is put back, whatever its time.
void TestInterruptedWrites::pageIsPutBackOnlyAsTheWriteLeftIt()
{
    QFETCH(Edit, edit);
    QFETCH(TimeAfter, time);
    QFETCH(int, restored);

    makeLinkedPage();
    const struct stat backedUp = statusOf(page());
    killWriterMidway();
    const struct stat crashed = statusOf(page());
    {
        QFile edited(page());
        QVERIFY(edited.open(QIODevice::ReadWrite));
        const qint64 size = edited.size();
        QVERIFY(edited.seek(edit == Edit::OldPart ? size - 10 : edit == Edit::Grown ? size : 100));
        const QByteArray bytes = edit == Edit::Replaced ? QByteArray(size, 'r') : "E";
        if (edit == Edit::Replaced)
            QVERIFY(edited.seek(0));
        if (edit != Edit::TimeOnly)
            QCOMPARE(edited.write(bytes), bytes.size());
    }
    const timespec later = {crashed.st_mtim.tv_sec + 60, crashed.st_mtim.tv_nsec};
    const timespec times[2] = {{0, UTIME_OMIT},
                               time == TimeAfter::OfTheCrash    ? crashed.st_mtim
                               : time == TimeAfter::OfTheBackup ? backedUp.st_mtim
                                                                : later};
    QCOMPARE(::utimensat(AT_FDCWD, native(page()).constData(), times, 0), 0);
    const QByteArray left = readFile(page());
    const QStringList files = entriesOf(m_backups);

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(int(restoreInterruptedPage(found.first()).kind), restored);
    if (restored == int(Restore::Restored)) {
        QCOMPARE(readFile(page()), Original);
        QVERIFY(entriesOf(m_backups).isEmpty());
    } else {
        QCOMPARE(readFile(page()), left);
        QCOMPARE(entriesOf(m_backups), files);
    }
}

// A ticket an earlier version left records nothing of what its write put into the page:
// it is offered as one that cannot be checked, and its page is never written over.
void TestInterruptedWrites::firstVersionTicketIsNeverRestored()
{
    makeLinkedPage();
    killWriterMidway();
    const QList<QByteArray> lines = readFile(ticket()).split('\n');
    writeFile(ticket(), "tovrell backup ticket 1\n" + lines.mid(1, 4).join('\n') + '\n');
    const QByteArray left = readFile(page());
    const QStringList files = entriesOf(m_backups);

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(int(found.first().state), int(Backup::Unverifiable));
    QCOMPARE(readFile(found.first().backup), Original);
    QCOMPARE(int(restoreInterruptedPage(found.first()).kind), int(Restore::Unverifiable));
    QCOMPARE(readFile(page()), left);
    QCOMPARE(entriesOf(m_backups), files);
}

// A write that checks the page's identity holds back the page's start, as far as the check reads
// it, until the rest is in: cut off before it, the page still starts as it did, and it is put
// back whole.
void TestInterruptedWrites::heldStartGoesInLast()
{
    makeLinkedPage();
    QFile original(page());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const std::optional<PageIdentity> identity = PageIdentity::of(original.handle());
    QVERIFY(identity);
    killMidway(NewBytes.size() - Original.size() + 100, [this, &identity](DiskWrites &disk) {
        SafeFileWriter writer(page(), m_backups, disk);
        writer.expectPage(*identity);
        writer.write(bytes(NewBytes));
    });
    QCOMPARE(readFile(page()), Original + NewBytes.mid(Original.size()));

    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(int(restoreInterruptedPage(found.first()).kind), int(Restore::Restored));
    QCOMPARE(readFile(page()), Original);
}

TEST_MAIN(TestInterruptedWrites, Core)
#include "tst_interruptedwrites.moc"
