// SPDX-License-Identifier: GPL-3.0-or-later
// Undo puts back the pages a session's writes replaced, by a rename or in place, byte for byte
// with their metadata and modification time, and only while each page is what its write left and
// its copy what was recorded; the copies stay while the session holds them, are offered again
// after a crash, and are gone once the session lets them go.
#include "FaultyDiskWrites.h"
#include "FileFixtures.h"
#include "TestMain.h"
#include "safewrite/InterruptedWrites.h"
#include "safewrite/LeftUndoCopies.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/PageRestore.h"
#include "safewrite/PageUndo.h"
#include "safewrite/SafeFileWriter.h"
#include "safewrite/UndoSession.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

const QByteArray Original =
    "<html><head><title>Old</title></head>\r\n<body>" + QByteArray(6000, 'o') + "</body></html>";
const QByteArray NewBytes =
    "<HTML><HEAD><TITLE>New</TITLE></HEAD>\r\n<body>" + QByteArray(9000, 'n') + "</body></html>";
const QByteArray NewerBytes = "<HTML><HEAD><TITLE>Newer</TITLE></HEAD>\r\n<body>x</body></html>";
// A modification time to the nanosecond that no write leaves by chance.
const qint64 OldTimeNs = 978307200 * qint64(1000000000) + 123456789;

using Kind = UndoOutcome::Kind;

enum class Way
{
    Rename,
    InPlace, // a second hard link keeps the page from being replaced by a new file
};

// What the page carries besides its bytes.
enum class Metadata
{
    Mode,
    Owner, // another user and group, as root gives them
    Attribute,
    AccessList,
};

// What happens to the page after the write.
enum class Change
{
    ByteChanged,
    ByteAdded,
    ByteChangedTimePutBack, // a byte changed and the time set back to the write's, as cp -p does
    ModeChanged,
    Deleted,
};

// What happens to the copy.
enum class Damage
{
    ByteChanged,
    Truncated,
    Gone,
};

void setModifiedNs(const QString &path, qint64 ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
    QCOMPARE(::utimensat(AT_FDCWD, native(path).constData(), times, 0), 0);
}

qint64 modifiedNs(const QString &path)
{
    return modifiedNsOf(statusOf(path));
}

// The page's owner, group, mode and every extended attribute (the access list among them), as
// text that is the same exactly when they are.
QByteArray metadataOf(const QString &path)
{
    const struct stat status = statusOf(path);
    QByteArray text = QByteArray::number(status.st_uid) + ':' + QByteArray::number(status.st_gid) +
                      ' ' + QByteArray::number(status.st_mode, 8);
    QByteArray names(4096, '\0');
    const ssize_t size = ::listxattr(native(path).constData(), names.data(), size_t(names.size()));
    names.truncate(qMax<ssize_t>(size, 0));
    for (const QByteArray &name : names.split('\0')) {
        QByteArray value(4096, '\0');
        const ssize_t got =
            ::getxattr(native(path).constData(), name.constData(), value.data(), value.size());
        if (!name.isEmpty())
            text += ' ' + name + '=' + value.left(qMax<ssize_t>(got, 0)).toHex();
    }
    return text;
}

// Gives the page metadata of `kind`; false where the file system or the user's rights do not
// allow it.
bool give(Metadata kind, const QString &page)
{
    switch (kind) {
    case Metadata::Mode:
        return ::chmod(native(page).constData(), 0604) == 0;
    case Metadata::Owner:
        return ::geteuid() == 0 && ::chown(native(page).constData(), 4321, 4322) == 0;
    case Metadata::Attribute:
        return ::setxattr(native(page).constData(), "user.tovrell.note", "kept", 4, 0) == 0;
    case Metadata::AccessList:
        return ::chmod(native(page).constData(), 0644) == 0 &&
               run("setfacl", {"-m", "u:nobody:---", page}) == 0;
    }
    return false;
}

// The one file of the folder with the ending.
QString onlyFileEndingWith(const QString &folder, const QString &ending)
{
    const QStringList files = QDir(folder).entryList({'*' + ending}, QDir::Files);
    return files.size() == 1 ? folder + '/' + files.first() : QString();
}

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestUndoWrites : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void undoPutsThePageBack_data();
    void undoPutsThePageBack();
    void newestWriteIsUndoneFirst_data();
    void newestWriteIsUndoneFirst();
    void changedPageIsLeftAlone_data();
    void changedPageIsLeftAlone();
    void damagedCopyIsNeverUsed_data();
    void damagedCopyIsNeverUsed();
    void releaseLeavesNothing();
    void copiesOfAKilledCopyAreOffered_data();
    void copiesOfAKilledCopyAreOffered();
    void heldSessionIsNotOffered();
    void copyInUseIsNotOffered();
    void leftSessionFileIsReadAsFarAsItIsWhole_data();
    void leftSessionFileIsReadAsFarAsItIsWhole();
    void writeCutOffKeepsNoCopy_data();
    void writeCutOffKeepsNoCopy();
    void thousandPagesHoldNoDescriptorEach();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString page() const { return path("page.htm"); }
    QString realPage() const { return QFileInfo(page()).canonicalFilePath(); }
    // The page, with the old time; by `way` a second hard link makes it be written in place.
    void makePage(Way way, const QString &name = "page.htm");
    WriteOutcome write(UndoSession &session, const QByteArray &content = NewBytes,
                       const QString &name = "page.htm");
    // A child process that opens a session in the backup folder, writes the page with it, and is
    // killed.
    void writeAndBeKilled();

    QScopedPointer<QTemporaryDir> m_dir;
    QString m_backups;
};

void TestUndoWrites::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_backups = path("backups");
}

void TestUndoWrites::makePage(Way way, const QString &name)
{
    writeFile(path(name), Original);
    if (way == Way::InPlace)
        QCOMPARE(::link(native(path(name)).constData(), native(path(name + ".link")).constData()),
                 0);
    setModifiedNs(path(name), OldTimeNs);
}

WriteOutcome TestUndoWrites::write(UndoSession &session, const QByteArray &content,
                                   const QString &name)
{
    SafeFileWriter writer(path(name), QString(), DiskWrites::system());
    writer.keepUndoCopy(session);
    return writer.write(bytes(content));
}

void TestUndoWrites::writeAndBeKilled()
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        UndoSession session(m_backups);
        if (write(session).kind == WriteOutcome::Kind::Written)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    QCOMPARE(waitFor(child), -1);
}

void TestUndoWrites::undoPutsThePageBack_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<Metadata>("kind");

    const QList<std::pair<const char *, Metadata>> kinds = {
        {"mode", Metadata::Mode},
        {"owner and group", Metadata::Owner},
        {"extended attribute", Metadata::Attribute},
        {"access list", Metadata::AccessList},
    };
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, by a rename", name) << Way::Rename << kind;
        QTest::addRow("%s, in place", name) << Way::InPlace << kind;
    }
}

void TestUndoWrites::undoPutsThePageBack()
{
    QFETCH(Way, way);
    QFETCH(Metadata, kind);
    makePage(way);
    if (!give(kind, page()))
        QSKIP("this metadata cannot be given to a file here");
    setModifiedNs(page(), OldTimeNs);
    const QByteArray before = metadataOf(page());
    const ino_t inode = statusOf(page()).st_ino;
    const uid_t owner = statusOf(page()).st_uid;
    UndoSession session(m_backups);

    QCOMPARE(int(write(session).kind), int(WriteOutcome::Kind::Written));
    QCOMPARE(readFile(page()), NewBytes);
    QCOMPARE(statusOf(page()).st_ino == inode, way == Way::InPlace);
    // By a rename, a page of the user's own is kept as its old file, nothing copied; another
    // user's page is copied into a file of the user's.
    if (way == Way::Rename)
        QCOMPARE(statusOf(onlyFileEndingWith(m_backups, ".orig")).st_ino == inode,
                 owner == ::geteuid());
    // Another copy of the program, starting now, offers none of it and clears none of it away.
    QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
    QVERIFY(findInterruptedWrites(m_backups).isEmpty());

    const std::vector<UndoOutcome> outcomes = undoWrites(session);

    QCOMPARE(outcomes.size(), size_t(1));
    QCOMPARE(int(outcomes.front().kind), int(Kind::Undone));
    QCOMPARE(outcomes.front().page, realPage());
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(metadataOf(page()), before);
    QCOMPARE(modifiedNs(page()), OldTimeNs);
    if (way == Way::InPlace) {
        QCOMPARE(statusOf(page()).st_ino, inode);
        QCOMPARE(readFile(page() + ".link"), Original);
    }
    // What the open session keeps: its file, and the ticket its writes by rename record
    // their temporary files in.
    const QString lockFile = QString::fromLatin1(session.name());
    QStringList kept{lockFile};
    if (way == Way::Rename)
        kept << QString(lockFile).replace(".session", ".temp");
    kept.sort();
    QCOMPARE(entriesOf(m_backups), kept);
}

void TestUndoWrites::newestWriteIsUndoneFirst_data()
{
    QTest::addColumn<Way>("first");
    QTest::addColumn<Way>("second");

    QTest::newRow("twice by a rename") << Way::Rename << Way::Rename;
    QTest::newRow("twice in place") << Way::InPlace << Way::InPlace;
    QTest::newRow("by a rename, then in place") << Way::Rename << Way::InPlace;
}

// A page written twice in one session goes back to what it was before the first write, and has
// one outcome.
void TestUndoWrites::newestWriteIsUndoneFirst()
{
    QFETCH(Way, first);
    QFETCH(Way, second);
    makePage(first);
    UndoSession session(m_backups);
    QCOMPARE(int(write(session).kind), int(WriteOutcome::Kind::Written));
    if (second == Way::InPlace && first == Way::Rename)
        QCOMPARE(::link(native(page()).constData(), native(page() + ".link").constData()), 0);
    QCOMPARE(int(write(session, NewerBytes).kind), int(WriteOutcome::Kind::Written));

    const std::vector<UndoOutcome> outcomes = undoWrites(session);

    QCOMPARE(outcomes.size(), size_t(1));
    QCOMPARE(int(outcomes.front().kind), int(Kind::Undone));
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(modifiedNs(page()), OldTimeNs);
    QVERIFY(session.records().isEmpty());
}

void TestUndoWrites::changedPageIsLeftAlone_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<Change>("change");

    const QList<std::pair<const char *, Change>> changes = {
        {"a byte changed", Change::ByteChanged},
        {"a byte added", Change::ByteAdded},
        {"a byte changed, its time put back as cp -p does", Change::ByteChangedTimePutBack},
        {"its mode changed", Change::ModeChanged},
        {"deleted", Change::Deleted},
    };
    for (const auto &[name, change] : changes) {
        QTest::addRow("%s, by a rename", name) << Way::Rename << change;
        QTest::addRow("%s, in place", name) << Way::InPlace << change;
    }
}

void TestUndoWrites::changedPageIsLeftAlone()
{
    QFETCH(Way, way);
    QFETCH(Change, change);
    makePage(way);
    UndoSession session(m_backups);
    QCOMPARE(int(write(session).kind), int(WriteOutcome::Kind::Written));
    const qint64 writtenNs = modifiedNs(page());
    QByteArray changed = NewBytes;
    switch (change) {
    case Change::ByteChanged:
    case Change::ByteChangedTimePutBack:
        changed[100] = 'E';
        break;
    case Change::ByteAdded:
        changed += 'E';
        break;
    case Change::ModeChanged:
        QCOMPARE(::chmod(native(page()).constData(), 0600), 0);
        break;
    case Change::Deleted:
        QVERIFY(QFile::remove(page()));
        changed = "<missing>";
        break;
    }
    if (changed != NewBytes && change != Change::Deleted) {
        QFile file(page()); // in place, as an editor may write it
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(changed), changed.size());
    }
    if (change == Change::ByteChangedTimePutBack)
        setModifiedNs(page(), writtenNs);

    const std::vector<UndoOutcome> outcomes = undoWrites(session);

    QCOMPARE(outcomes.size(), size_t(1));
    QCOMPARE(int(outcomes.front().kind), int(Kind::Changed));
    QCOMPARE(readFile(page()), changed);
    QCOMPARE(readFile(outcomes.front().copy), Original); // kept, and named
    QCOMPARE(session.records().size(), 1);
    session.release();
    QVERIFY(entriesOf(m_backups).isEmpty());
}

void TestUndoWrites::damagedCopyIsNeverUsed_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("kind");

    QTest::newRow("a byte changed") << Damage::ByteChanged << int(Kind::CopyDamaged);
    QTest::newRow("cut short") << Damage::Truncated << int(Kind::CopyDamaged);
    QTest::newRow("gone") << Damage::Gone << int(Kind::CopyGone);
}

void TestUndoWrites::damagedCopyIsNeverUsed()
{
    QFETCH(Damage, damage);
    QFETCH(int, kind);
    makePage(Way::Rename);
    UndoSession session(m_backups);
    QCOMPARE(int(write(session).kind), int(WriteOutcome::Kind::Written));
    const QString copy = onlyFileEndingWith(m_backups, ".orig");
    QByteArray damaged = Original;
    switch (damage) {
    case Damage::ByteChanged:
        damaged[10] = 'X';
        writeFile(copy, damaged);
        break;
    case Damage::Truncated:
        damaged.chop(1);
        QCOMPARE(::truncate(native(copy).constData(), damaged.size()), 0);
        break;
    case Damage::Gone:
        QVERIFY(QFile::remove(copy));
        damaged = "<missing>";
        break;
    }

    const std::vector<UndoOutcome> outcomes = undoWrites(session);

    QCOMPARE(outcomes.size(), size_t(1));
    QCOMPARE(int(outcomes.front().kind), kind);
    QCOMPARE(outcomes.front().copy, copy);
    QCOMPARE(readFile(page()), NewBytes);
    QCOMPARE(readFile(copy), damaged); // never deleted
}

// Pages written by a rename, in place, and twice: the session's release deletes every copy and
// the session's file, and leaves the pages as written.
void TestUndoWrites::releaseLeavesNothing()
{
    makePage(Way::Rename, "a.htm");
    makePage(Way::InPlace, "b.htm");
    {
        UndoSession session(m_backups);
        QCOMPARE(int(write(session, NewBytes, "a.htm").kind), int(WriteOutcome::Kind::Written));
        QCOMPARE(int(write(session, NewBytes, "b.htm").kind), int(WriteOutcome::Kind::Written));
        QCOMPARE(int(write(session, NewerBytes, "a.htm").kind), int(WriteOutcome::Kind::Written));
        // Three copies, the session's file, which records their tickets, and the temporary files'
        // ticket.
        QCOMPARE(entriesOf(m_backups).size(), 5);

        session.release();

        QVERIFY(entriesOf(m_backups).isEmpty());
        QVERIFY(undoWrites(session).empty());
    }
    QVERIFY(entriesOf(m_backups).isEmpty());
    QCOMPARE(readFile(path("a.htm")), NewerBytes);
    QCOMPARE(readFile(path("b.htm")), NewBytes);
}

void TestUndoWrites::copiesOfAKilledCopyAreOffered_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("by a rename") << Way::Rename;
    QTest::newRow("in place") << Way::InPlace;
}

// The program killed after a write, before the user let the copy go: the next start finds the
// copy, and undoing it puts the page back.
void TestUndoWrites::copiesOfAKilledCopyAreOffered()
{
    QFETCH(Way, way);
    makePage(way);
    writeAndBeKilled();
    QCOMPARE(readFile(page()), NewBytes);

    const QList<LeftUndoCopy> found = findLeftUndoCopies(m_backups);

    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().page, realPage());
    QVERIFY(found.first().whole);
    QCOMPARE(readFile(found.first().copy), Original);
    QVERIFY(findInterruptedWrites(m_backups).isEmpty()); // no interrupted write's
    QCOMPARE(findLeftUndoCopies(m_backups).size(), 1);   // found again until undone

    QCOMPARE(int(undoLeftCopy(found.first()).kind), int(Kind::Undone));
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(modifiedNs(page()), OldTimeNs);
    QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
    QVERIFY(entriesOf(m_backups).isEmpty()); // the dead session's lock file too
}

// A copy of the program that is still running holds its copies: they are neither offered nor
// used nor cleared away until it ends.
void TestUndoWrites::heldSessionIsNotOffered()
{
    makePage(Way::Rename);
    int written[2];
    int end[2];
    QCOMPARE(::pipe(written), 0);
    QCOMPARE(::pipe(end), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(end[1]);
        UndoSession session(m_backups);
        if (write(session).kind != WriteOutcome::Kind::Written)
            ::_exit(1);
        (void)::write(written[1], "!", 1);
        char wait;
        (void)::read(end[0], &wait, 1);
        ::_exit(0); // ends without letting its copies go
    }
    ::close(written[1]);
    ::close(end[0]);
    char signal;
    QCOMPARE(::read(written[0], &signal, 1), ssize_t(1));
    ::close(written[0]);
    LeftUndoCopy held;
    held.page = realPage();
    held.copy = onlyFileEndingWith(m_backups, ".orig");
    held.session =
        QFile::encodeName(QFileInfo(onlyFileEndingWith(m_backups, ".session")).fileName());

    QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
    QVERIFY(findInterruptedWrites(m_backups).isEmpty());
    QCOMPARE(int(undoLeftCopy(held).kind), int(Kind::Busy));
    QVERIFY(!releaseLeftCopy(held));
    QCOMPARE(readFile(held.copy), Original);
    QCOMPARE(readFile(page()), NewBytes);

    ::close(end[1]);
    QCOMPARE(waitFor(child), 0);
    const QList<LeftUndoCopy> found = findLeftUndoCopies(m_backups);
    QCOMPARE(found.size(), 1);
    QVERIFY(releaseLeftCopy(found.first()));
    QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
    QVERIFY(findInterruptedWrites(m_backups).isEmpty()); // clears its temporary files' ticket
    QVERIFY(entriesOf(m_backups).isEmpty());
    QCOMPARE(readFile(page()), NewBytes);
}

// Another copy of the program is undoing a left copy, or letting it go: the copy is neither
// offered nor used meanwhile.
void TestUndoWrites::copyInUseIsNotOffered()
{
    makePage(Way::Rename);
    writeAndBeKilled();
    const QList<LeftUndoCopy> found = findLeftUndoCopies(m_backups);
    QCOMPARE(found.size(), 1);
    {
        const std::optional<HeldUndoCopy> inUse = HeldUndoCopy::holdLeft(found.first());
        QVERIFY(inUse);

        QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
        QCOMPARE(int(undoLeftCopy(found.first()).kind), int(Kind::Busy));
        QVERIFY(!releaseLeftCopy(found.first()));
        QCOMPARE(readFile(page()), NewBytes);
        QCOMPARE(readFile(found.first().copy), Original);
    }
    QCOMPARE(findLeftUndoCopies(m_backups).size(), 1);
}

void TestUndoWrites::leftSessionFileIsReadAsFarAsItIsWhole_data()
{
    QTest::addColumn<QByteArray>("added"); // "STEM" stands for the copy's stem, in hex
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("copyStays");
    QTest::addColumn<bool>("fileStays");

    QTest::newRow("a line cut off") << QByteArray("gone STE") << true << true << true;
    QTest::newRow("the copy let go") << QByteArray("gone STEM\n") << false << false << false;
    QTest::newRow("another ticket cut off before its path")
        << QByteArray("ticket 612e68746d2e6b33\nmade 1\n") << true << true << true;
    QTest::newRow("another ticket cut off before its path, then let go")
        << QByteArray("ticket 612e68746d2e6b33\nmade 1\ngone 612e68746d2e6b33\n") << true << true
        << true;
    QTest::newRow("a ticket that cannot be read")
        << QByteArray("ticket STEM\nmade x\n") << false << true << true;
    QTest::newRow("a stem that is no plain name")
        << QByteArray("gone 2e2e\n") << false << true << true;
}

// A session file a killed copy of the program left, added to as a power cut or another program
// may leave it: what is whole in it counts, and what cannot be read keeps its copy.
void TestUndoWrites::leftSessionFileIsReadAsFarAsItIsWhole()
{
    QFETCH(QByteArray, added);
    QFETCH(bool, offered);
    QFETCH(bool, copyStays);
    QFETCH(bool, fileStays);
    makePage(Way::Rename);
    writeAndBeKilled();
    const QString copy = onlyFileEndingWith(m_backups, ".orig");
    const QString session = onlyFileEndingWith(m_backups, ".session");
    const QByteArray stem = QFile::encodeName(QFileInfo(copy).fileName()).chopped(5);
    QFile file(session);
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray(added).replace("STEM", stem.toHex()));
    file.close();

    QCOMPARE(findLeftUndoCopies(m_backups).size(), qsizetype(offered));
    findInterruptedWrites(m_backups);

    QCOMPARE(QFile::exists(copy), copyStays);
    QCOMPARE(QFile::exists(session), fileStays);
    QCOMPARE(readFile(page()), NewBytes);
}

void TestUndoWrites::writeCutOffKeepsNoCopy_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("by a rename") << Way::Rename;
    QTest::newRow("in place") << Way::InPlace;
}

// A copy of the program killed while it wrote the page never wrote it all: there is nothing to
// undo. By a rename the page is untouched; in place it is the interrupted write's to put back.
void TestUndoWrites::writeCutOffKeepsNoCopy()
{
    QFETCH(Way, way);
    makePage(way);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.breakOffAfter = 5000;
        faults.breaksAtPageEdge = true;
        faults.atBreakOff = [] { ::raise(SIGKILL); };
        UndoSession session(m_backups);
        SafeFileWriter writer(page(), QString(), faults);
        writer.keepUndoCopy(session);
        writer.write(bytes(NewBytes));
        ::_exit(1);
    }
    QCOMPARE(waitFor(child), -1);

    QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
    const QList<InterruptedWrite> interrupted = findInterruptedWrites(m_backups);
    QCOMPARE(interrupted.size(), way == Way::InPlace ? 1 : 0);
    if (way == Way::InPlace) {
        QCOMPARE(readFile(page()), NewBytes.left(4096) + Original.mid(4096));
        QCOMPARE(int(restoreInterruptedPage(interrupted.first()).kind),
                 int(RestoreOutcome::Kind::Restored));
    }
    QVERIFY(findLeftUndoCopies(m_backups).isEmpty());
    QCOMPARE(readFile(page()), Original);
    QCOMPARE(entriesOf(m_backups), QStringList());
}

// A session holds one descriptor, however many pages it keeps copies of: a run of Applies over a
// large site must not run out of them. In memory where there is a memory file system, where
// syncing 4000 files costs nothing.
void TestUndoWrites::thousandPagesHoldNoDescriptorEach()
{
    if (QFileInfo("/dev/shm").isWritable()) {
        m_dir.reset(new QTemporaryDir("/dev/shm/tst_undowrites-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_backups = path("backups");
    }
    const int pages = 1000;
    for (int index = 0; index < pages; ++index)
        writeFile(path(QStringLiteral("p%1.htm").arg(index)), Original);
    UndoSession session(m_backups);
    int afterTen = 0;
    for (int index = 0; index < pages; ++index) {
        QCOMPARE(int(write(session, NewBytes, QStringLiteral("p%1.htm").arg(index)).kind),
                 int(WriteOutcome::Kind::Written));
        if (index == 9)
            afterTen = openDescriptors();
    }
    QCOMPARE(openDescriptors(), afterTen);
    QCOMPARE(session.records().size(), pages);

    const std::vector<UndoOutcome> outcomes = undoWrites(session);

    QCOMPARE(outcomes.size(), size_t(pages));
    for (const UndoOutcome &outcome : outcomes)
        QCOMPARE(int(outcome.kind), int(Kind::Undone));
    QCOMPARE(readFile(path("p0.htm")), Original);
    QCOMPARE(readFile(path("p999.htm")), Original);
    QCOMPARE(openDescriptors(), afterTen);
}

TEST_MAIN(TestUndoWrites, Core)
#include "tst_undowrites.moc"
