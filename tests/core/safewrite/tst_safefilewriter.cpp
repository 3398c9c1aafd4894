// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultyDiskWrites.h"
#include "FileFixtures.h"
#include "TestMain.h"
#include "posix/HomeFolder.h"
#include "safewrite/BackupTicket.h"
#include "safewrite/InterruptedWrites.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/PageRestore.h"
#include "safewrite/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

const QByteArray Original = "<head>old</head>\r\n<body>old page</body>";
const QByteArray NewBytes = "<HTML>\r\n" + QByteArray(3000, 'n') + "</HTML>";

// The original with a marker in front, read through the writer's reader.
tovrell::NewContent markedOriginal()
{
    return [](const ReadAt &original, const WritePiece &out) {
        return out("new:", 4) && copyPieces(original, 0, out, 7);
    };
}

// One row for each way of writing.
void addWays()
{
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("by a rename") << false;
    QTest::newRow("in place") << true;
}

// Another program, which takes no lock, writing `bytes` into the page at `offset`.
void changeInPlace(const QString &page, qint64 offset, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(page).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset), ssize_t(bytes.size()));
    QCOMPARE(::close(fd), 0);
}

// The original, marked, in pieces of `pieceSize`, each after a pause of `pauseUs`; `between`
// runs before the piece `changeBefore` (0: the mark) goes out.
tovrell::NewContent copiedInPieces(qint64 pieceSize, int pauseUs, int changeBefore,
                                   const std::function<void()> &between)
{
    return [=](const ReadAt &original, const WritePiece &out) {
        int pieces = 0;
        const WritePiece next = [&](const char *data, qint64 size) {
            ::usleep(useconds_t(pauseUs));
            if (pieces++ == changeBefore)
                between();
            return out(data, size);
        };
        return next("new:", 4) && copyPieces(original, 0, next, pieceSize);
    };
}

// The page's identity as it is now.
PageIdentity identityOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PageIdentity();
    return PageIdentity::of(file.handle()).value_or(PageIdentity());
}

// Writes `first`, tells the other end of `ready` that the page is half written, waits, then
// writes `second`: another copy of the program in the middle of a write.
tovrell::NewContent slowly(const QByteArray &first, const QByteArray &second, int ready, int waitMs)
{
    return [=](const ReadAt &, const WritePiece &out) {
        if (!out(first.constData(), first.size()))
            return false;
        (void)::write(ready, "!", 1);
        ::usleep(useconds_t(waitMs) * 1000);
        return out(second.constData(), second.size());
    };
}

} // namespace

// Faults on both ways of writing: by a rename (the page alone) and in place (a page with a
// second hard link, which a rename would split off).
class TestSafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesBothWays_data();
    void writesBothWays();
    void faultsKeepOriginal_data();
    void faultsKeepOriginal();
    void crashLeavesOriginalOrBackup_data();
    void crashLeavesOriginalOrBackup();
    void failedRestoreKeepsBackup();
    void backupFolderIsMadePrivate();
    void sharedBackupFolderIsRefused_data();
    void namedTemporaryIsRecorded_data();
    void namedTemporaryIsRecorded();
    void sharedBackupFolderIsRefused();
    void swappedPageIsNeverWritten_data();
    void swappedPageIsNeverWritten();
    void ownerThatCannotBeSetIsWrittenInPlace();
    void missingFile_data();
    void missingFile();
    void secondWriterWaitsForFirst_data();
    void secondWriterWaitsForFirst();
    void writerGivesUpOnBusyPage();
    void backupThatCannotBeMadeIsNamed();
    void backupsGoHomeWithoutHome();
    void changeWhileWrittenIsKept_data();
    void changeWhileWrittenIsKept();
    void changeByAnotherProcessIsKept_data();
    void changeByAnotherProcessIsKept();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString page() const { return path("page.htm"); }
    // The page, and for `inPlace` a second hard link to it, "other.htm".
    void makePage(bool inPlace, const QByteArray &bytes = Original);
    SafeFileWriter writer() const { return SafeFileWriter(page(), m_backups); }
    QStringList backups() const { return entriesOf(m_backups); }
    // The backup folder holds one backup, `bytes`, and its ticket naming the page.
    void checkBackupOf(const QByteArray &bytes) const;
    // The write stopped for `changed`, a change of the page `original` another program made
    // meanwhile, which the page keeps.
    void checkChangeKept(const WriteOutcome &outcome, const QByteArray &original,
                         const QByteArray &changed) const;

    QScopedPointer<QTemporaryDir> m_dir;
    QString m_backups;
};

void TestSafeFileWriter::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_backups = path("cache/backups");
}

void TestSafeFileWriter::checkBackupOf(const QByteArray &bytes) const
{
    QCOMPARE(backups().size(), 2);
    const QString stem = m_backups + '/' + backups().first().chopped(5);
    QVERIFY(backups().first().startsWith("page.htm."));
    QCOMPARE(readFile(stem + ".orig"), bytes);
    const std::optional<BackupTicket> ticket = BackupTicket::parse(readFile(stem + ".page"));
    QVERIFY(ticket);
    QCOMPARE(ticket->pagePath, QFile::encodeName(QFileInfo(page()).canonicalFilePath()));
    QCOMPARE(ticket->inode, statusOf(page()).st_ino);
    QVERIFY(ticket->hasBackup);
    QCOMPARE(ticket->backupSize, bytes.size());
}

void TestSafeFileWriter::makePage(bool inPlace, const QByteArray &bytes)
{
    writeFile(page(), bytes);
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(page()).constData(),
                        QFile::encodeName(path("other.htm")).constData()),
                 0);
}

void TestSafeFileWriter::writesBothWays_data()
{
    addWays();
}

void TestSafeFileWriter::writesBothWays()
{
    QFETCH(bool, inPlace);

    makePage(inPlace);
    const ino_t inode = statusOf(page()).st_ino;
    WriteOutcome outcome = writer().write(markedOriginal());

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::Written));
    QCOMPARE(readFile(page()), "new:" + Original);
    const std::unique_ptr<QFile> writtenFile = fileOnDescriptor(std::move(outcome.written));
    QVERIFY(writtenFile);
    struct stat written;
    QCOMPARE(::fstat(writtenFile->handle(), &written), 0);
    QCOMPARE(written.st_ino, statusOf(page()).st_ino);
    QCOMPARE(writtenFile->readAll(), "new:" + Original);
    QCOMPARE(statusOf(page()).st_ino == inode, inPlace);
    QCOMPARE(entriesOf(m_dir->path()),
             inPlace ? QStringList({"cache", "other.htm", "page.htm"})
                     : QStringList({"cache", "page.htm"})); // the cache held a ticket meanwhile
    QVERIFY(backups().isEmpty());
}

void TestSafeFileWriter::faultsKeepOriginal_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<qint64>("breakOffAfter");
    QTest::addColumn<bool>("syncFails");
    QTest::addColumn<bool>("closeFails");

    for (const bool inPlace : {false, true}) {
        const char *way = inPlace ? "in place" : "by a rename";
        QTest::addRow("%s, nothing written", way) << inPlace << qint64(0) << false << false;
        QTest::addRow("%s, a few bytes", way) << inPlace << qint64(7) << false << false;
        QTest::addRow("%s, longer than the original", way)
            << inPlace << qint64(Original.size() + 100) << false << false;
        QTest::addRow("%s, all but the last byte", way)
            << inPlace << qint64(NewBytes.size() - 1) << false << false;
        QTest::addRow("%s, sync fails", way) << inPlace << qint64(-1) << true << false;
    }
    QTest::newRow("by a rename, close fails") << false << qint64(-1) << false << true;
}

void TestSafeFileWriter::faultsKeepOriginal()
{
    QFETCH(bool, inPlace);
    QFETCH(qint64, breakOffAfter);
    QFETCH(bool, syncFails);
    QFETCH(bool, closeFails);

    makePage(inPlace);
    FaultyDiskWrites faults;
    faults.breakOffAfter = breakOffAfter;
    faults.syncFails = syncFails;
    faults.closeFails = closeFails;
    SafeFileWriter safeWriter(page(), m_backups, faults);

    QCOMPARE(int(safeWriter.write(bytes(NewBytes)).kind), int(WriteOutcome::Kind::BrokeOff));
    QCOMPARE(readFile(page()), Original);
    if (inPlace)
        QCOMPARE(readFile(path("other.htm")), Original);
    QVERIFY(!entriesOf(m_dir->path()).contains(QStringLiteral("page.htm.")));
    QCOMPARE(entriesOf(m_dir->path()).filter("page.htm"), QStringList{"page.htm"});
    QVERIFY(backups().isEmpty());
}

// A child process ends where the write breaks off, as a crash or `kill -9` would end it.
// By a rename, the page is the original; in place, the page is part new, and the backup,
// synced before the page was touched, holds the original whole.
void TestSafeFileWriter::crashLeavesOriginalOrBackup_data()
{
    addWays();
}

void TestSafeFileWriter::crashLeavesOriginalOrBackup()
{
    QFETCH(bool, inPlace);

    makePage(inPlace);
    const qint64 crashAt = 1000;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.breakOffAfter = crashAt;
        faults.atBreakOff = [] { ::_exit(7); };
        SafeFileWriter safeWriter(page(), m_backups, faults);
        safeWriter.write(bytes(NewBytes));
        ::_exit(1);
    }
    QCOMPARE(waitFor(child), 7);

    if (!inPlace) {
        QCOMPARE(readFile(page()), Original);
        QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"}); // no half-written file
        return;
    }
    QCOMPARE(readFile(page()), NewBytes.left(crashAt));
    checkBackupOf(Original);
}

void TestSafeFileWriter::failedRestoreKeepsBackup()
{
    makePage(true);
    FaultyDiskWrites faults;
    faults.breakOffAfter = 10;
    faults.restoreFails = true;
    SafeFileWriter safeWriter(page(), m_backups, faults);

    const WriteOutcome outcome = safeWriter.write(bytes(NewBytes));
    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::KeptAside));
    QCOMPARE(QFileInfo(outcome.backupPath).absolutePath(), m_backups);
    checkBackupOf(Original);
    QVERIFY(outcome.backupPath.endsWith(".orig"));
    QCOMPARE(int(statusOf(outcome.backupPath).st_mode & 07777), 0600);
}

void TestSafeFileWriter::backupFolderIsMadePrivate()
{
    makePage(true);
    QCOMPARE(int(writer().write(bytes(NewBytes)).kind), int(WriteOutcome::Kind::Written));
    QCOMPARE(int(statusOf(m_backups).st_mode & 07777), 0700);
    QVERIFY(backups().isEmpty());
}

// A backup folder others may write into, or another user's, is never trusted: no backup is kept
// there (the page is left alone), and no backup found there is offered.
void TestSafeFileWriter::sharedBackupFolderIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");

    QTest::newRow("writable by the group") << 0770 << false;
    QTest::newRow("writable by all") << 0777 << false;
    QTest::newRow("writable by all, sticky") << 01777 << false;
    QTest::newRow("another user's") << 0700 << true;
}

void TestSafeFileWriter::sharedBackupFolderIsRefused()
{
    QFETCH(int, mode);
    QFETCH(bool, foreign);

    if (foreign && ::geteuid() != 0)
        QSKIP("only root can give the folder to another user");
    makePage(true);
    QVERIFY(QDir().mkpath(m_backups));
    QCOMPARE(::chmod(QFile::encodeName(m_backups).constData(), mode_t(mode)), 0);
    if (foreign)
        QCOMPARE(::chown(QFile::encodeName(m_backups).constData(), Nobody, Nobody), 0);

    const WriteOutcome outcome = writer().write(bytes(NewBytes));

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::NoBackup));
    QCOMPARE(outcome.error, EPERM);
    QCOMPARE(outcome.backupPath, m_backups);
    QCOMPARE(readFile(page()), Original);
    QVERIFY(backups().isEmpty());

    int refusedFor = 0;
    writeFile(m_backups + "/page.htm.abc.page", "planted");
    QVERIFY(findInterruptedWrites(m_backups, &refusedFor).isEmpty());
    QCOMPARE(refusedFor, EPERM);
    QCOMPARE(backups(), QStringList{"page.htm.abc.page"});
}

void TestSafeFileWriter::namedTemporaryIsRecorded_data()
{
    QTest::addColumn<qint64>("breakOffAfter");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("written") << qint64(-1) << false << NewBytes;
    QTest::newRow("the write breaks off") << qint64(1000) << false << Original;
    QTest::newRow("the writer is killed") << qint64(1000) << true << Original;
}

// Where the file system makes no file without a name, the named temporary file is recorded in
// the backup folder before it is made: the record goes with the file, and a file whose writer
// was killed is deleted by the next search.
void TestSafeFileWriter::namedTemporaryIsRecorded()
{
    QFETCH(qint64, breakOffAfter);
    QFETCH(bool, killed);
    QFETCH(QByteArray, expected);

    makePage(false);
    const pid_t child = killed ? ::fork() : 0;
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.noUnnamedFiles = true;
        faults.breakOffAfter = breakOffAfter;
        if (killed)
            faults.atBreakOff = [] { ::_exit(7); };
        SafeFileWriter(page(), m_backups, faults).write(bytes(NewBytes));
        if (killed)
            ::_exit(1);
    }
    if (killed) {
        QCOMPARE(waitFor(child), 7);
        QCOMPARE(entriesOf(m_dir->path()).filter("page.htm.").size(), 1);
        QCOMPARE(backups().filter(QRegularExpression("^page\\.htm\\..*\\.temp$")).size(), 1);
        QVERIFY(findInterruptedWrites(m_backups).isEmpty());
    }

    QCOMPARE(readFile(page()), expected);
    QCOMPARE(entriesOf(m_dir->path()).filter("page.htm"), QStringList{"page.htm"});
    QVERIFY(backups().isEmpty());
}

// Another file takes the page's name while the new content is written. By a rename, nothing
// replaces it; in place, the file that was read is written and the newcomer is not touched.
void TestSafeFileWriter::swappedPageIsNeverWritten_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("kind");

    QTest::newRow("by a rename") << false << int(WriteOutcome::Kind::BrokeOff);
    QTest::newRow("in place") << true << int(WriteOutcome::Kind::Written);
}

void TestSafeFileWriter::swappedPageIsNeverWritten()
{
    QFETCH(bool, inPlace);
    QFETCH(int, kind);

    makePage(inPlace);
    writeFile(path("newcomer"), "newcomer");
    const QString target = page();
    const QString newcomer = path("newcomer");
    const tovrell::NewContent swapping = [&](const ReadAt &original, const WritePiece &out) {
        return ::rename(QFile::encodeName(newcomer).constData(),
                        QFile::encodeName(target).constData()) == 0 &&
               markedOriginal()(original, out);
    };

    QCOMPARE(int(writer().write(swapping).kind), kind);
    QCOMPARE(readFile(page()), QByteArray("newcomer"));
    if (inPlace)
        QCOMPARE(readFile(path("other.htm")), "new:" + Original);
    QCOMPARE(entriesOf(m_dir->path()).filter("page.htm"), QStringList{"page.htm"});
}

// A user may write a page another user owns (a shared, writable page) but cannot give a new
// file that owner: the page is written in place and stays the owner's.
void TestSafeFileWriter::ownerThatCannotBeSetIsWrittenInPlace()
{
    if (::geteuid() != 0)
        QSKIP("the test switches to another user, which needs root");
    makePage(false);
    QCOMPARE(::chmod(QFile::encodeName(page()).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);
    const ino_t inode = statusOf(page()).st_ino;

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        ::_exit(writer().write(markedOriginal()).kind == WriteOutcome::Kind::Written ? 0 : 1);
    }
    const int exitCode = waitFor(child);
    if (exitCode == 2)
        QSKIP("cannot switch to another user here");
    QCOMPARE(exitCode, 0);

    QCOMPARE(readFile(page()), "new:" + Original);
    QCOMPARE(statusOf(page()).st_ino, inode);
    QCOMPARE(statusOf(page()).st_uid, uid_t(0));
    QCOMPARE(int(statusOf(page()).st_mode & 07777), 0666);
    QCOMPARE(entriesOf(m_dir->path()), QStringList({"cache", "page.htm"}));
    QVERIFY(backups().isEmpty());
}

void TestSafeFileWriter::missingFile_data()
{
    QTest::addColumn<int>("ifMissing");
    QTest::addColumn<int>("kind");

    QTest::newRow("created") << int(SafeFileWriter::IfMissing::Create)
                             << int(WriteOutcome::Kind::Written);
    QTest::newRow("not created") << int(SafeFileWriter::IfMissing::Fail)
                                 << int(WriteOutcome::Kind::CannotOpen);
}

void TestSafeFileWriter::missingFile()
{
    QFETCH(int, ifMissing);
    QFETCH(int, kind);

    const mode_t mask = ::umask(022);
    const WriteOutcome outcome =
        writer().write(bytes(NewBytes), SafeFileWriter::IfMissing(ifMissing));
    ::umask(mask);

    QCOMPARE(int(outcome.kind), kind);
    if (outcome.kind == WriteOutcome::Kind::Written) {
        QCOMPARE(readFile(page()), NewBytes);
        QCOMPARE(int(statusOf(page()).st_mode & 07777), 0644);
    } else {
        QVERIFY(entriesOf(m_dir->path()).isEmpty());
    }
}

void TestSafeFileWriter::secondWriterWaitsForFirst_data()
{
    addWays();
}

// Another copy writes the page slowly; a write begun meanwhile waits for it and then reads the
// page as that copy left it, on both ways of writing.
void TestSafeFileWriter::secondWriterWaitsForFirst()
{
    QFETCH(bool, inPlace);

    makePage(inPlace);
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const QByteArray first = "<first half>", second = "<second half>";
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const WriteOutcome outcome = writer().write(slowly(first, second, ready[1], 300));
        ::_exit(outcome.kind == WriteOutcome::Kind::Written ? 0 : 1);
    }
    ::close(ready[1]);
    char signal;
    QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));
    ::close(ready[0]);

    const WriteOutcome outcome = writer().write(markedOriginal());

    QCOMPARE(waitFor(child), 0);
    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::Written));
    QCOMPARE(readFile(page()), "new:" + first + second);
    if (inPlace)
        QCOMPARE(readFile(path("other.htm")), "new:" + first + second);
    QVERIFY(backups().isEmpty());
}

// A copy that goes on writing for longer than the wait: the page is left to it.
void TestSafeFileWriter::writerGivesUpOnBusyPage()
{
    makePage(false);
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const WriteOutcome outcome = writer().write(slowly("slow", " copy", ready[1], 1000));
        ::_exit(outcome.kind == WriteOutcome::Kind::Written ? 0 : 1);
    }
    ::close(ready[1]);
    char signal;
    QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));
    ::close(ready[0]);

    SafeFileWriter impatient = writer();
    impatient.setLockWait(std::chrono::milliseconds(100));
    const WriteOutcome outcome = impatient.write(markedOriginal());

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::Busy));
    QCOMPARE(waitFor(child), 0);
    QCOMPARE(readFile(page()), QByteArray("slow copy"));
}

// A page to be written in place whose backup cannot be made is left alone, and the outcome says
// where the backup was to go and why it could not.
void TestSafeFileWriter::backupThatCannotBeMadeIsNamed()
{
    makePage(true);
    QVERIFY(QDir().mkpath(QFileInfo(m_backups).absolutePath()));
    writeFile(m_backups, "a file where the backup folder should be");

    const WriteOutcome outcome = writer().write(bytes(NewBytes));

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::NoBackup));
    QCOMPARE(outcome.backupPath, m_backups);
    QCOMPARE(outcome.error, ENOTDIR);
    QCOMPARE(readFile(page()), Original);
}

// Without HOME (and without a cache folder named apart from it) the backups go to the user's own
// home folder, as the user database names it.
void TestSafeFileWriter::backupsGoHomeWithoutHome()
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CACHE_HOME");
    ensureHomeFolderKnown();
    const QByteArray found = qgetenv("HOME");
    const QString folder = SafeFileWriter::defaultBackupFolder();
    qputenv("HOME", home);
    qputenv("XDG_CACHE_HOME", cache);

    const passwd *user = ::getpwuid(::getuid());
    QVERIFY(user);
    QCOMPARE(found, QByteArray(user->pw_dir));
    QVERIFY2(folder.startsWith(QFile::decodeName(user->pw_dir) + "/"), qPrintable(folder));
}

void TestSafeFileWriter::checkChangeKept(const WriteOutcome &outcome, const QByteArray &original,
                                         const QByteArray &changed) const
{
    QCOMPARE(entriesOf(m_dir->path()).filter("page.htm"), QStringList{"page.htm"});
    if (outcome.kind == WriteOutcome::Kind::Changed) {
        QCOMPARE(readFile(page()), changed);
        QVERIFY(backups().isEmpty());
        return;
    }
    // Stopped in place: what differs from the original where the change went is the change.
    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::ChangedMidway));
    const QByteArray now = readFile(page());
    QCOMPARE(readFile(path("other.htm")), now);
    for (qsizetype at = 0; at < changed.size(); ++at) {
        if (changed[at] != original[at])
            QCOMPARE(now[at], changed[at]);
    }
    checkBackupOf(original);
    QCOMPARE(readFile(outcome.backupPath), original);
    // Offered at the next start, and never put back over the change.
    const QList<InterruptedWrite> found = findInterruptedWrites(m_backups);
    QCOMPARE(found.size(), 1);
    QCOMPARE(int(restoreInterruptedPage(found.first()).kind), int(RestoreOutcome::Kind::Changed));
    QCOMPARE(readFile(page()), now);
}

void TestSafeFileWriter::changeWhileWrittenIsKept_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("identityChecked");
    QTest::addColumn<bool>("inTheHead");
    QTest::addColumn<int>("changeBefore");
    QTest::addColumn<int>("kind");

    const int changed = int(WriteOutcome::Kind::Changed);
    const int midway = int(WriteOutcome::Kind::ChangedMidway);
    QTest::newRow("by a rename, the head changed") << false << false << true << 2 << changed;
    QTest::newRow("by a rename, its identity checked, the end changed")
        << false << true << false << 2 << changed;
    QTest::newRow("in place, changed before anything went in")
        << true << false << false << 0 << changed;
    QTest::newRow("in place, the end changed midway") << true << false << false << 2 << midway;
    QTest::newRow("in place, its identity checked, changed before its start went in")
        << true << true << false << 0 << changed;
    QTest::newRow("in place, its identity checked, the head changed midway")
        << true << true << true << 3 << midway;
}

// Another program, which takes no notice of the page's lock, changes the page between two pieces
// of the write: the change is kept and the write says so, on both ways of writing. Its time is
// a clock step on from the writer's last write, so that it shows where the clock is coarse.
void TestSafeFileWriter::changeWhileWrittenIsKept()
{
    QFETCH(bool, inPlace);
    QFETCH(bool, identityChecked);
    QFETCH(bool, inTheHead);
    QFETCH(int, changeBefore);
    QFETCH(int, kind);

    const QByteArray original = Original + QByteArray(300 * 1024, 'p');
    makePage(inPlace, original);
    const qint64 at = inTheHead ? 10 : original.size() - 100;
    QByteArray changed = original;
    changed.replace(at, 7, "CHANGED");
    SafeFileWriter safeWriter = writer();
    if (identityChecked)
        safeWriter.expectPage(identityOf(page()));

    const WriteOutcome outcome =
        safeWriter.write(copiedInPieces(64 * 1024, 0, changeBefore, [this, at] {
            ::usleep(20 * 1000);
            changeInPlace(page(), at, "CHANGED");
        }));

    QCOMPARE(int(outcome.kind), kind);
    checkChangeKept(outcome, original, changed);
}

void TestSafeFileWriter::changeByAnotherProcessIsKept_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("atPiece");

    QTest::newRow("by a rename, 50 ms after the write began") << false << -1;
    QTest::newRow("in place, 50 ms after the write began") << true << -1;
    QTest::newRow("in place, while the page is written") << true << 8;
}

// A second process, which takes no lock, changes the head of a large page 50 ms after Apply began
// to write it (while the backup is made, or the page written), or when Apply hands it a piece:
// the change is kept, and the write says so.
void TestSafeFileWriter::changeByAnotherProcessIsKept()
{
    QFETCH(bool, inPlace);
    QFETCH(int, atPiece);

    const QByteArray original = Original + QByteArray(32 << 20, 'p');
    makePage(inPlace, original);
    QByteArray changed = original;
    changed.replace(10, 7, "CHANGED");
    int go[2];
    int done[2];
    QCOMPARE(::pipe(go), 0);
    QCOMPARE(::pipe(done), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        char signal;
        if (::read(go[0], &signal, 1) != 1)
            ::_exit(1);
        if (atPiece < 0)
            ::usleep(50 * 1000);
        changeInPlace(page(), 10, "CHANGED");
        ::_exit(::write(done[1], "!", 1) == 1 ? 0 : 1);
    }
    ::close(go[0]);
    ::close(done[1]);
    const auto handOver = [&go, &done] {
        char signal;
        QCOMPARE(::write(go[1], "!", 1), ssize_t(1));
        QCOMPARE(::read(done[0], &signal, 1), ssize_t(1));
    };
    SafeFileWriter apply = writer();
    apply.expectPage(identityOf(page()));

    if (atPiece < 0)
        QCOMPARE(::write(go[1], "!", 1), ssize_t(1));
    // A millisecond a piece: the write lasts well beyond the change.
    const WriteOutcome outcome =
        apply.write(copiedInPieces(DefaultPieceSize, 1000, atPiece, handOver));

    QCOMPARE(waitFor(child), 0);
    ::close(go[1]);
    ::close(done[0]);
    if (atPiece >= 0)
        QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::ChangedMidway));
    QVERIFY2(outcome.kind == WriteOutcome::Kind::Changed ||
                 outcome.kind == WriteOutcome::Kind::ChangedMidway,
             qPrintable(QString::number(int(outcome.kind))));
    checkChangeKept(outcome, original, changed);
}

TEST_MAIN(TestSafeFileWriter, Core)
#include "tst_safefilewriter.moc"
