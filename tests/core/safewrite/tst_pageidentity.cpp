// SPDX-License-Identifier: GPL-3.0-or-later
// A page is written only while it is still the one that was read: one changed, replaced or
// swapped in between is refused, with nothing written and nothing left behind.
#include "FileFixtures.h"
#include "TestMain.h"
#include "posix/UniqueFd.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/SafeFileWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

// Each row writes the original page, takes its identity from an open descriptor, alters the page
// in one of several ways, and then asks a SafeFileWriter holding that identity to write. The
// outcome must be the row's expected kind. On a refusal, the page's bytes and the folder listing
// must equal what was seen just before the write. init gives every test a fresh temporary folder,
// so names such as "new.htm", "twin.htm" and "backups" start absent.
const QByteArray Original = "<head>old</head>\r\n<body>" + QByteArray(3000, 'o') + "</body>";
const QByteArray NewBytes = "<HTML>new</HTML>";

enum class Change
{
    None,
    SameSize,         // other bytes of the same length, the time set back
    SizeOnly,         // a byte more at the end, the time set back
    TimeOnly,         // the time moved by one nanosecond
    ReplacedByRename, // a new file with the same bytes and time renamed over it
    HardLinkSwapped,  // another file's second name, same bytes and time, put in its place
};

void setModified(const QString &path, const timespec &modified)
{
    // UTIME_OMIT in the first slot leaves the access time as it is; the second slot sets the
    // modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    QCOMPARE(::utimensat(AT_FDCWD, native(path).constData(), times, 0), 0);
}

} // namespace

class TestPageIdentity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changedPageIsRefused_data();
    void changedPageIsRefused();
    void vanishedPageIsRefused();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString page() const { return path("page.htm"); }
    PageIdentity identityOfPage() const;
    void change(Change how);

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestPageIdentity::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

PageIdentity TestPageIdentity::identityOfPage() const
{
    // If the open or PageIdentity::of fails, a default identity comes back, and the size check in
    // the test then fails.
    const UniqueFd fd(::open(native(page()).constData(), O_RDONLY | O_CLOEXEC));
    const std::optional<PageIdentity> identity = PageIdentity::of(fd.get());
    return identity ? *identity : PageIdentity();
}

void TestPageIdentity::change(Change how)
{
    // The time is taken before the change, so SameSize and SizeOnly can fall through to the end
    // and set it back; the cases that return keep whatever time they made.
    const timespec modified = statusOf(page()).st_mtim;
    QByteArray changed = Original;
    switch (how) {
    case Change::None:
        return;
    case Change::SameSize:
        // Index 6 is just past "<head>", so "old" becomes "new" and the length stays the same.
        changed.replace(6, 3, "new");
        writeFile(page(), changed);
        break;
    case Change::SizeOnly:
        writeFile(page(), changed + ' ');
        break;
    case Change::TimeOnly:
        // The modulo keeps the nanoseconds in range: 999999999 becomes 0 with the same seconds,
        // which still differs from the old time.
        setModified(page(), {modified.tv_sec, (modified.tv_nsec + 1) % 1000000000});
        return;
    case Change::ReplacedByRename:
        writeFile(path("new.htm"), Original);
        setModified(path("new.htm"), modified);
        // The name now points to another file with equal bytes and time, so only the file's own
        // identity tells it apart.
        QCOMPARE(::rename(native(path("new.htm")).constData(), native(page()).constData()), 0);
        return;
    case Change::HardLinkSwapped:
        writeFile(path("twin.htm"), Original);
        setModified(path("twin.htm"), modified);
        // After the rename, page.htm is a second name of twin.htm, and twin.htm stays in the
        // folder.
        QCOMPARE(::link(native(path("twin.htm")).constData(), native(path("swap")).constData()), 0);
        QCOMPARE(::rename(native(path("swap")).constData(), native(page()).constData()), 0);
        return;
    }
    setModified(page(), modified);
}

void TestPageIdentity::changedPageIsRefused_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<Change>("how");
    QTest::addColumn<int>("kind");

    const int changed = int(WriteOutcome::Kind::Changed);
    for (const bool inPlace : {false, true}) {
        const char *way = inPlace ? "in place" : "by a rename";
        QTest::addRow("%s, unchanged", way)
            << inPlace << Change::None << int(WriteOutcome::Kind::Written);
        QTest::addRow("%s, same size", way) << inPlace << Change::SameSize << changed;
        QTest::addRow("%s, size only", way) << inPlace << Change::SizeOnly << changed;
        QTest::addRow("%s, modification time only", way) << inPlace << Change::TimeOnly << changed;
        QTest::addRow("%s, replaced by a rename", way)
            << inPlace << Change::ReplacedByRename << changed;
        QTest::addRow("%s, a hard link swapped in", way)
            << inPlace << Change::HardLinkSwapped << changed;
    }
}

void TestPageIdentity::changedPageIsRefused()
{
    QFETCH(bool, inPlace);
    QFETCH(Change, how);
    QFETCH(int, kind);

    writeFile(page(), Original);
    // A second name for the page makes the row's way in place, since a rename would split the two
    // names apart.
    if (inPlace)
        QCOMPARE(::link(native(page()).constData(), native(path("other.htm")).constData()), 0);
    // The identity is taken before the change, standing for the page as it was read.
    const PageIdentity identity = identityOfPage();
    QCOMPARE(identity.size, Original.size());
    change(how);
    const QByteArray before = readFile(page());
    // Both snapshots come after the change, so a refusal must leave exactly the changed state,
    // twin.htm included.
    const QStringList entries = entriesOf(m_dir->path());

    SafeFileWriter writer(page(), path("backups"));
    writer.expectPage(identity);
    // The content ignores the reader and sends NewBytes in one piece.
    const WriteOutcome outcome = writer.write([](const ReadAt &, const WritePiece &out) {
        return out(NewBytes.constData(), NewBytes.size());
    });

    QCOMPARE(int(outcome.kind), kind);
    if (kind == int(WriteOutcome::Kind::Written)) {
        QCOMPARE(readFile(page()), NewBytes);
        return;
    }
    QCOMPARE(readFile(page()), before);
    QCOMPARE(entriesOf(m_dir->path()), entries); // no temporary file, no backup folder
}

// A page deleted since it was read is not made again from scratch.
void TestPageIdentity::vanishedPageIsRefused()
{
    writeFile(page(), Original);
    const PageIdentity identity = identityOfPage();
    // The page is gone, but the identity of the deleted file is still expected.
    QVERIFY(QFile::remove(page()));

    SafeFileWriter writer(page(), path("backups"));
    writer.expectPage(identity);
    const WriteOutcome outcome =
        writer.write([](const ReadAt &, const WritePiece &out) { return out("x", 1); },
                     SafeFileWriter::IfMissing::Create);

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::Changed));
    QVERIFY(entriesOf(m_dir->path()).isEmpty());
}

TEST_MAIN(TestPageIdentity, Core)
#include "tst_pageidentity.moc"
