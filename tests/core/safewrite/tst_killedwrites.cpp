// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the program killed (SIGKILL) anywhere while it writes a page, by a rename (keeping a
// copy for Undo or not) or in place, or while it puts a page back: the search and restore at the
// next start leave the page whole, old bytes or new, never mixed and never lost, nothing beside
// it, and the backup folder empty once a copy kept for Undo is let go.
#include "FaultyDiskWrites.h"
#include "FileFixtures.h"
#include "TestMain.h"
#include "safewrite/InterruptedWrites.h"
#include "safewrite/LeftUndoCopies.h"
#include "safewrite/PageRestore.h"
#include "safewrite/SafeFileWriter.h"
#include "safewrite/UndoSession.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

const QByteArray OldBytes = QByteArray("<head>old</head><body>").repeated(2000) + "</body>";
const QByteArray NewBytes = QByteArray("<HTML>new head</HTML>").repeated(3000);
const int Rounds = 40;

enum class Way
{
    Rename,
    RenameNamed, // by a rename, where the file system makes no file without a name
    RenameKeepingUndoCopy,
    RenameNamedKeepingUndoCopy,
    InPlace,
    Restore,
};

// Runs `work` in a child process that is killed at once when it has written `killAfter` bytes
// through its disk (-1: never), or by the parent after `killAfterUs` microseconds (-1: never).
// Killed in a write, it leaves what the system's own write would: the bytes up to the edge of a
// page of the file. Waits for it, whether it was killed or finished.
void runKilled(const std::function<void(DiskWrites &)> &work, qint64 killAfter, int killAfterUs,
               bool noUnnamedFiles = false)
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        faults.breakOffAfter = killAfter;
        faults.breaksAtPageEdge = true;
        faults.atBreakOff = [] { ::raise(SIGKILL); };
        faults.noUnnamedFiles = noUnnamedFiles;
        work(faults);
        ::_exit(0);
    }
    if (killAfterUs >= 0) {
        ::usleep(useconds_t(killAfterUs));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

} // namespace

class TestKilledWrites : public QObject
{
    Q_OBJECT

private slots:
    void killedAnywhereLeavesThePageWhole_data();
    void killedAnywhereLeavesThePageWhole();
};

void TestKilledWrites::killedAnywhereLeavesThePageWhole_data()
{
    QTest::addColumn<Way>("way");

    QTest::newRow("by a rename") << Way::Rename;
    QTest::newRow("by a rename, through a named temporary file") << Way::RenameNamed;
    QTest::newRow("by a rename, keeping a copy for Undo") << Way::RenameKeepingUndoCopy;
    QTest::newRow("by a rename, through a named temporary file, keeping a copy for Undo")
        << Way::RenameNamedKeepingUndoCopy;
    QTest::newRow("in place") << Way::InPlace;
    QTest::newRow("putting a page back") << Way::Restore;
}

void TestKilledWrites::killedAnywhereLeavesThePageWhole()
{
    QFETCH(Way, way);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < Rounds; ++round) {
        const QString where = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath("page.htm");
        const QString backups = dir.filePath("backups");
        writeFile(page, OldBytes);
        const bool inPlace = way == Way::InPlace || way == Way::Restore;
        if (inPlace)
            QCOMPARE(::link(QFile::encodeName(page).constData(),
                            QFile::encodeName(dir.filePath("other.htm")).constData()),
                     0);
        const bool undo =
            way == Way::RenameKeepingUndoCopy || way == Way::RenameNamedKeepingUndoCopy;
        const auto write = [&page, &backups, undo](DiskWrites &disk) {
            SafeFileWriter writer(page, backups, disk);
            std::optional<UndoSession> session;
            if (undo) {
                session.emplace(backups);
                writer.keepUndoCopy(*session);
            }
            writer.write(bytes(NewBytes));
        };
        if (way == Way::Restore)
            runKilled(write, random.bounded(NewBytes.size()), -1);

        // Half the rounds end at a write of the page's bytes, half at any moment at all.
        const bool atAWrite = round % 2 == 0;
        const qint64 killAfter = atAWrite ? random.bounded(NewBytes.size() + 1) : -1;
        const int killAfterUs = atAWrite ? -1 : random.bounded(4000);
        if (way == Way::Restore) {
            const QList<InterruptedWrite> found = findInterruptedWrites(backups);
            QVERIFY2(found.size() == 1, qPrintable(where));
            runKilled([&found](DiskWrites &disk) { restoreInterruptedPage(found.first(), disk); },
                      killAfter, killAfterUs);
        } else {
            runKilled(write, killAfter, killAfterUs,
                      way == Way::RenameNamed || way == Way::RenameNamedKeepingUndoCopy);
        }

        // The next start.
        for (const InterruptedWrite &interrupted : findInterruptedWrites(backups)) {
            const RestoreOutcome::Kind kind = restoreInterruptedPage(interrupted).kind;
            QVERIFY2(kind == RestoreOutcome::Kind::Restored ||
                         kind == RestoreOutcome::Kind::BackupGone,
                     qPrintable(where));
        }
        // The copy of a write that was done is offered, and let go.
        for (const LeftUndoCopy &left : findLeftUndoCopies(backups))
            QVERIFY2(releaseLeftCopy(left), qPrintable(where));
        QVERIFY2(findLeftUndoCopies(backups).isEmpty(), qPrintable(where));

        const QByteArray now = readFile(page);
        QVERIFY2(now == OldBytes || (way != Way::Restore && now == NewBytes), qPrintable(where));
        if (inPlace)
            QVERIFY2(readFile(dir.filePath("other.htm")) == now, qPrintable(where));
        QVERIFY2(entriesOf(backups).isEmpty(), qPrintable(where));
        QVERIFY2(entriesOf(dir.path()).filter("page.htm") == QStringList{"page.htm"},
                 qPrintable(where));
    }
}

TEST_MAIN(TestKilledWrites, Core)
#include "tst_killedwrites.moc"
