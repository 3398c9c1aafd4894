// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"
#include "FileFixtures.h"
#include "MergeCases.h"
#include "TestMain.h"
#include "page/ApplyHead.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tovrell;

using namespace fixtures;
using mergecases::Head;

namespace {

using Outcome = PageWriteResult::Outcome;

// The content the written file gives, and whether it is the file now at `path`.
QByteArray contentOf(PageWriteResult result, const QString &path)
{
    // A failed result becomes a marker string carrying its message, so a mismatch in QCOMPARE
    // shows why the write failed instead of comparing against empty bytes.
    if (!result.succeeded())
        return "<not written: " + result.message().toUtf8() + ">";
    // The result is taken by value, so its descriptor can be moved out here; a null file yields
    // "<no file>" rather than a crash in the reads below.
    const std::unique_ptr<QFile> written = fileOnDescriptor(std::move(result.written));
    if (!written)
        return "<no file>";
    // The open descriptor's inode is compared with the inode now at `path`; a descriptor left on
    // some other file, such as a temporary copy that never took the page's place, gives "<another
    // file>".
    struct stat status;
    if (::fstat(written->handle(), &status) != 0 || status.st_ino != statusOf(path).st_ino)
        return "<another file>";
    // The bytes come through the returned descriptor, not by opening `path` again, so a caller
    // checks the very file the write handed back.
    return written->readAll();
}

// What the user is told when the write fails; empty when it succeeds.
QString messageOf(const PageWriteResult &result)
{
    // An empty QString stands for success, so comparing with QString() asserts that the write
    // worked.
    return result.succeeded() ? QString() : result.message();
}

// Done's reading of the page, then the head written into it.
PageWriteResult readAndWrite(const QString &path, PageKind kind, const QByteArray &head)
{
    // Describing and writing happen back to back with nothing changed in between, so the check
    // that the page is still as Done read it always passes here.
    return writeHeadInto(describePage(path, kind, PageExtent::Whole), head);
}

// A page whose head runs past its first 64 KiB.
QByteArray pageReadByDone()
{
    // The script holds 100 * 1024 = 102400 'a' bytes after a 38-byte prefix, so the head ends well
    // past byte 65536; the body is left unclosed.
    return "<html><head><title>Old</title><script>" + QByteArray(100 * 1024, 'a') +
           "</script></head><body>Text";
}

// The message of a WriteFailed result with an empty path; later tests compare with it, and
// readOnlyText pins its wording.
const QString ReadOnlyText = PageWriteResult::of(Outcome::WriteFailed, QString()).message();

// Ends the process if a test blocks, so a hang reads as a failure.
class BlockGuard
{
public:
    // alarm(20) raises SIGALRM after 20 seconds, whose default action ends the process; the
    // destructor cancels it with alarm(0). A process has one alarm, so guards must not be nested.
    BlockGuard() { ::alarm(20); }
    ~BlockGuard() { ::alarm(0); }
};

} // namespace

// Each private slot is a Qt Test case run between init and cleanup; a slot named with "_data"
// fills the rows that the slot of the same name reads with QFETCH.
class TestApplyHead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void applyExisting_data();
    void applyExisting();
    void applyNew_data();
    void applyNew();
    void applyTwiceMovesNothing();
    void largePageStreamed_data();
    void largePageStreamed();
    void headAtTheSizeLimit_data();
    void headAtTheSizeLimit();
    void writesOverThePartDoneRead_data();
    void writesOverThePartDoneRead();

    void missingExistingTarget();
    void newTargetCannotBeCreated_data();
    void newTargetCannotBeCreated();
    void readOnlyTargetLeftUntouched_data();
    void readOnlyTargetLeftUntouched();
    void readOnlyText();
    void unreadablePageLeftUntouched_data();
    void unreadablePageLeftUntouched();
    void pageDeclaringAnUnreadableEncodingSinceDoneLeftUntouched();
    void originalKeptTexts();

    void symbolicLinkWrittenThrough();
    void linkLayouts_data();
    void linkLayouts();
    void onlyRegularFiles_data();
    void onlyRegularFiles();
    void hardLinkedPage();
    void permissionsKept_data();
    void permissionsKept();

    void fullDiskKeepsOriginal_data();
    void fullDiskKeepsOriginal();
    void failedReplaceKeepsOriginal();
    void inPlaceWhenFolderRefusesNewFiles_data();
    void inPlaceWhenFolderRefusesNewFiles();
    void inPlaceOnFullDiskPutsOriginalBack();

    void createEmptyFile_data();
    void createEmptyFile();
    void createEmptyFileErrors_data();
    void createEmptyFileErrors();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    bool mountSmallDisk(const QString &size);

    // Made anew for every test, so entriesOf checks see only what that test created.
    QScopedPointer<QTemporaryDir> m_dir;
    // Non-empty only while a small disk is mounted inside m_dir, so cleanup knows to unmount it.
    QString m_mountPoint;
};

void TestApplyHead::init()
{
    // A fresh folder per test keeps files, links and flags from one test out of the next.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestApplyHead::cleanup()
{
    // The immutable and append-only flags are cleared first, because a test can set them and then
    // skip or fail; while they are set the folder could not be emptied and removed. The return
    // value is ignored, since most tests never set them.
    setAttribute(m_dir->path(), FS_IMMUTABLE_FL | FS_APPEND_FL, false);
    if (!m_mountPoint.isEmpty()) {
        // Unmounting comes before the reset because the mount point lies inside the temporary
        // folder.
        unmount(m_mountPoint);
        m_mountPoint.clear();
    }
    m_dir.reset();
}

// A small file system of its own at "disk" inside the temporary folder.
bool TestApplyHead::mountSmallDisk(const QString &size)
{
    // False means mounting is not allowed here; callers then QSKIP. m_mountPoint is set only on
    // success, so cleanup never unmounts a path that was not mounted.
    if (!fixtures::mountSmallDisk(path("disk"), size))
        return false;
    m_mountPoint = path("disk");
    return true;
}

void TestApplyHead::applyExisting_data()
{
    // The rows, with their head, existing and expected columns, come from mergecases.
    mergecases::addRows();
}

void TestApplyHead::applyExisting()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);

    writeFile(path("page.htm"), existing);
    // The result is checked through the returned descriptor, then again by reading the path.
    QCOMPARE(contentOf(readAndWrite(path("page.htm"), PageKind::Existing, head), path("page.htm")),
             expected);
    QCOMPARE(readFile(path("page.htm")), expected);
    // Only the page remains, so no temporary or backup file is left in the folder.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

void TestApplyHead::applyNew_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("text");

    // "made empty" starts from an existing zero-byte file, "not there yet" from no file at all.
    QTest::newRow("made empty") << true << Head;
    QTest::newRow("not there yet") << false << Head;
    // The explicit length keeps the NUL: "<HTML>\n<HEAD>" is 13 bytes, the NUL 1 and "</HEAD>" 7,
    // giving 21.
    QTest::newRow("no last line break, lone LF, NUL kept as typed")
        << true << QByteArray("<HTML>\n<HEAD>\0</HEAD>", 21);
    QTest::newRow("empty text") << true << QByteArray();
}

void TestApplyHead::applyNew()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, text);

    // An empty file stands in for one created before Apply, as in the "made empty" row.
    if (fileExists)
        writeFile(path("new.htm"), QByteArray());
    const PageWriteResult result = readAndWrite(path("new.htm"), PageKind::New, text);
    // A New page hands back no open descriptor, so the content is checked by reading the path.
    QVERIFY(result.succeeded() && !result.written.isOpen());
    QCOMPARE(readFile(path("new.htm")), text);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"new.htm"});
}

void TestApplyHead::applyTwiceMovesNothing()
{
    writeFile(path("page.htm"), "<head></head>\n<body>x</body>\n");
    // The output of the first apply becomes the input of the second; the second must give the same
    // bytes, so applying twice moves nothing.
    const QByteArray first =
        contentOf(readAndWrite(path("page.htm"), PageKind::Existing, Head), path("page.htm"));
    QCOMPARE(contentOf(readAndWrite(path("page.htm"), PageKind::Existing, Head), path("page.htm")),
             first);
    QCOMPARE(readFile(path("page.htm")), first);
}

// A page of many pieces, larger than the step at which written bytes are sent on to the disk.
void TestApplyHead::largePageStreamed_data()
{
    // Each row builds the page with a different line break, so streaming must handle each of them
    // across the flush step.
    QTest::addColumn<QByteArray>("lineBreak");

    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("lone CR") << QByteArray("\r");
}

void TestApplyHead::largePageStreamed()
{
    QFETCH(QByteArray, lineBreak);

    // With LF a line is 26 bytes, so (20 << 20) / 26 = 806596 lines, about 20 MiB of body.
    const QByteArray line = "<p>a line of the page</p>" + lineBreak;
    const QByteArray page = "<html><head></head>" + lineBreak + "<body>" +
                            line.repeated((20 << 20) / line.size()) + "</body>";
    writeFile(path("page.htm"), page);
    // The expectation comes from mergecases::referenceMerge rather than a literal, because the
    // page is too large to write out.
    QCOMPARE(contentOf(readAndWrite(path("page.htm"), PageKind::Existing, Head), path("page.htm")),
             mergecases::referenceMerge(Head, page));
}

// A head reaching the 4 MiB mark with a tag that starts there, or with a "</" across it: Done
// says the head is too large (the window tells the user before the preview), and Apply replaces
// what Done read, up to where the head really ends, and nothing more.
void TestApplyHead::headAtTheSizeLimit_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("headSize");

    // In this row the head fills exactly MaxHeadSize bytes, so the link tag in the tail starts on
    // the mark.
    QTest::newRow("a tag starts at the mark")
        << QByteArray("<link rel=stylesheet href=a.css><script>s()</script></head>") << MaxHeadSize;
    // Here the head stops one byte short, so "</head>" begins at MaxHeadSize - 1 and its "</"
    // straddles the mark.
    QTest::newRow("'</' across the mark") << QByteArray("</head>") << MaxHeadSize - 1;
}

void TestApplyHead::headAtTheSizeLimit()
{
    QFETCH(QByteArray, tail);
    QFETCH(qint64, headSize);

    const QByteArray line = "<meta name=x content=y>\n";
    // Each meta line is 24 bytes; (headSize - 64) / 24 lines leave fewer than 88 bytes for the
    // padding comment below.
    QByteArray head = "<html><head>" + line.repeated((headSize - 64) / line.size());
    // "<!--" and "-->" add 7 bytes, so headSize - head.size() - 7 dashes make the head exactly
    // headSize bytes, as the next line checks.
    head += "<!--" + QByteArray(headSize - head.size() - 7, '-') + "-->";
    QCOMPARE(head.size(), headSize);
    const QByteArray body = "<body>text</body>";
    writeFile(path("page.htm"), head + tail + body);

    // Reading only the head extent also reports it as too large.
    QVERIFY(describePage(path("page.htm"), PageKind::Existing, PageExtent::Head).head.tooLarge);
    const PageDescription done =
        describePage(path("page.htm"), PageKind::Existing, PageExtent::Whole);
    QVERIFY(done.head.tooLarge);
    // The recorded size runs through the tail up to the real end of the head, past the 4 MiB mark.
    QCOMPARE(done.head.size, head.size() + tail.size());
    // Everything up to the end of "</head>" is replaced by Head, and the body follows byte for
    // byte.
    QCOMPARE(contentOf(writeHeadInto(done, Head), path("page.htm")), Head + body);
}

// Apply replaces the part of the page that Done read, and only while it is as Done read it; the
// rest of the page is written as it is by then, whatever changed in it.
void TestApplyHead::writesOverThePartDoneRead_data()
{
    QTest::addColumn<QByteArray>("changed");
    // True rows put the access and modification times from Done's read back after the change.
    QTest::addColumn<bool>("timeKept"); // the modification time put back after the change
    // An empty value marks a row where Apply must refuse with Outcome::Changed and leave the
    // changed page as it is.
    QTest::addColumn<QByteArray>("written");

    const QByteArray before = pageReadByDone();
    // Nothing changed, so Head takes the place of the whole read head and the unclosed body
    // follows.
    QTest::newRow("nothing changed") << before << false << Head + "<body>Text";
    QTest::newRow("the body changed: kept as it is now")
        << QByteArray(before).replace("Text", "New text") << false << Head + "<body>New text";
    // "Old" sits inside the read head, so the change must be seen and the write refused.
    QTest::newRow("the title changed")
        << QByteArray(before).replace("Old", "New") << false << QByteArray();
    // Offset 102400 falls in the run of 'a' bytes, which spans bytes 38 to 102437, past the first
    // 64 KiB; one byte is swapped, so the size stays the same, and with the times put back a check
    // on size and time alone would not see the change.
    QTest::newRow("past the first 64 KiB, with size and time kept")
        << QByteArray(before).replace(100 * 1024, 1, "b") << true << QByteArray();
    // The mark shifts every byte of the read part, so this change must be refused too.
    QTest::newRow("a byte order mark put in front")
        << Utf8ByteOrderMark.toByteArray() + before << false << QByteArray();
}

void TestApplyHead::writesOverThePartDoneRead()
{
    QFETCH(QByteArray, changed);
    QFETCH(bool, timeKept);
    QFETCH(QByteArray, written);

    writeFile(path("page.htm"), pageReadByDone());
    const PageDescription done =
        describePage(path("page.htm"), PageKind::Existing, PageExtent::Whole);
    // Taken right after Done's read; its times are what the timeKept rows put back.
    const struct stat read = statusOf(path("page.htm"));
    writeFile(path("page.htm"), changed);
    if (timeKept) {
        // utimensat takes the access time first, then the modification time; flag 0 follows links,
        // and the page here is a plain file.
        const timespec times[2] = {read.st_atim, read.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path("page.htm")).constData(), times, 0),
                 0);
    }

    PageWriteResult result = writeHeadInto(done, Head);
    // Rows with nothing to write expect a refusal and the changed bytes still on disk.
    if (written.isEmpty()) {
        QCOMPARE(int(result.outcome), int(Outcome::Changed));
        QCOMPARE(readFile(path("page.htm")), changed);
    } else {
        QCOMPARE(contentOf(std::move(result), path("page.htm")), written);
    }
}

void TestApplyHead::missingExistingTarget()
{
    // Both a missing file and a file in a missing folder must fail to open without creating
    // anything.
    for (const QString &target : {path("gone.htm"), path("gone/page.htm")}) {
        const PageWriteResult result = readAndWrite(target, PageKind::Existing, Head);
        QCOMPARE(int(result.outcome), int(Outcome::CannotOpen)); // not a failed write
        QCOMPARE(result.message(), "Cannot open file " + target);
        QVERIFY(!QFile::exists(target));
    }
}

void TestApplyHead::newTargetCannotBeCreated_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("folder is gone") << "gone/new.htm";
    QTest::newRow("path is a folder") << "sub";
}

void TestApplyHead::newTargetCannotBeCreated()
{
    QFETCH(QString, name);

    // "sub" is made in every row, so the "path is a folder" row has a folder at its target, and
    // the check below shows nothing else was created.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QCOMPARE(messageOf(readAndWrite(path(name), PageKind::New, Head)),
             "Cannot create file " + path(name));
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"sub"});
}

void TestApplyHead::readOnlyTargetLeftUntouched_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("immutable");

    // Kinds are stored as int and cast back with PageKind(kind) when used.
    const int existing = int(PageKind::Existing);
    const int fresh = int(PageKind::New);
    QTest::newRow("existing, 0444") << existing << 0444 << false;
    QTest::newRow("existing, 0000") << existing << 0000 << false;
    QTest::newRow("existing, immutable") << existing << 0644 << true;
    QTest::newRow("new, 0444") << fresh << 0444 << false;
    QTest::newRow("new, immutable") << fresh << 0644 << true;
}

void TestApplyHead::readOnlyTargetLeftUntouched()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(bool, immutable);

    const QString target = path("page.htm");
    const QByteArray original = "<head></head>\n<body>old</body>\n";
    writeFile(target, original);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    // Setting the immutable flag can be refused by the file system or for lack of privilege; the
    // row is then skipped.
    if (immutable && !setAttribute(target, FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set here");

    const QString message = messageOf(readAndWrite(target, PageKind(kind), Head));
    // The flag is cleared right after the write, before the checks, so the file can be deleted
    // when the folder is removed.
    setAttribute(target, FS_IMMUTABLE_FL, false);

    // An existing page gets the read-only text; a new page gets "Cannot create file" with its
    // path.
    QCOMPARE(message,
             PageKind(kind) == PageKind::Existing ? ReadOnlyText : "Cannot create file " + target);
    QCOMPARE(readFile(target), original);
    // Masking with 07777 compares only the permission, setuid, setgid and sticky bits; the mode
    // must be as it was.
    QCOMPARE(int(statusOf(target).st_mode & 07777), mode);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

void TestApplyHead::readOnlyText()
{
    // Pins the exact text the user sees when a write fails.
    QCOMPARE(ReadOnlyText,
             QString::fromUtf8("Файл не найден или имеет аттрибуты \"Только чтение\". Если файл "
                               "всё же надо переписать, измените его аттрибуты и повторите "
                               "попытку."));
}

void TestApplyHead::unreadablePageLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message");

    // Expected for the UTF-16 rows below.
    const QString wide = QString::fromUtf8("Файл записан в кодировке UTF-16 или UTF-32. Мастер "
                                           "работает только с 8-битными файлами.");
    // Expected for both ISO-2022-JP rows.
    const QString iso2022Jp =
        QString::fromUtf8("Файл записан в кодировке ISO-2022-JP. Мастер работает только с "
                          "кодировками, совместимыми с ASCII.");
    // Expected for the ISO-2022-KR and HZ-GB-2312 rows.
    const QString replacement = QString::fromUtf8(
        "В файле объявлена кодировка ISO-2022-KR, ISO-2022-CN или HZ-GB-2312, которую браузеры "
        "не читают. Мастер работает только с кодировками, совместимыми с ASCII.");
    // "あなた" in ISO-2022-JP: read as ASCII, its first letter is a '$' and a '"'.
    const QByteArray japanese = "\x1B$B$\"$J$?\x1B(B";
    // A link that takes the META after it past the first 1024 bytes.
    const QByteArray longLink = "<link rel=stylesheet href=\"" + QByteArray(1100, 'a') + "\">\n";

    QTest::newRow("ISO-2022-JP, undeclared")
        << "<html><head>\n<meta name=description content=\"" + japanese + "\">\n</head>\n<body>" +
               japanese + "</body>\n"
        << iso2022Jp;
    QTest::newRow("ISO-2022-JP, declared in the head past the first 1024 bytes")
        << "<html><head>\n" + longLink + "<meta charset=iso-2022-jp>\n</head>\n<body>x</body>\n"
        << iso2022Jp;
    QTest::newRow("ISO-2022-KR, declared")
        << QByteArray("<html><head><meta charset=iso-2022-kr></head>\n<body>x</body>\n")
        << replacement;
    QTest::newRow("HZ-GB-2312, declared in the head past the first 1024 bytes")
        << "<html><head>\n" + longLink + "<meta charset=hz-gb-2312>\n</head>\n<body>x</body>\n"
        << replacement;
    // "<head>\n<body>x\n" is 15 characters at 2 bytes each, hence the explicit length of 30, which
    // keeps the NUL bytes.
    QTest::newRow("UTF-16 LE without a mark")
        << QByteArray("<\0h\0e\0a\0d\0>\0\n\0<\0b\0o\0d\0y\0>\0x\0\n\0", 30) << wide;
    QTest::newRow("UTF-16 BE without a mark")
        << QByteArray("\0<\0h\0e\0a\0d\0>\0\n\0<\0b\0o\0d\0y\0>\0x\0\n", 30) << wide;
}

// A page in an encoding the wizard cannot read is refused by Apply, as Done described it: its
// bytes stay as they were.
void TestApplyHead::unreadablePageLeftUntouched()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, message);

    const QString target = path("page.htm");
    writeFile(target, page);
    // The refusal goes through applyHead with an empty draft; the outcome must come from the
    // description of the page, whatever head text is offered.
    const PageWriteResult applied =
        applyHead(describePage(target, PageKind::Existing, PageExtent::Whole), HeadDraft(),
                  QStringLiteral("<HTML>\r\n<HEAD>\r\n</HEAD>\r\n"));
    QCOMPARE(int(applied.outcome), int(Outcome::UnreadablePage));
    QCOMPARE(applied.message(), message);
    QCOMPARE(readFile(target), page);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

// The write checks the page's first 1024 bytes itself: a page whose head is still the one Done
// read, but whose body now declares there an encoding the wizard cannot read, is left as it is.
void TestApplyHead::pageDeclaringAnUnreadableEncodingSinceDoneLeftUntouched()
{
    const QString target = path("page.htm");
    // Done reads this page, which declares no encoding.
    writeFile(target, "<html><head><title>T</title></head><body>x</body>\n");
    const PageDescription done = describePage(target, PageKind::Existing, PageExtent::Whole);
    // The head bytes stay as Done read them; the meta now in the body lies within the first 1024
    // bytes.
    const QByteArray changed =
        "<html><head><title>T</title></head><body><meta charset=iso-2022-kr>x</body>\n";
    writeFile(target, changed);

    // The description passes the head check, so only the write's own check of the first 1024 bytes
    // can refuse this page.
    const PageWriteResult written = writeHeadInto(done, Head);
    QCOMPARE(int(written.outcome), int(Outcome::UnreadablePage));
    QCOMPARE(readFile(target), changed);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

void TestApplyHead::originalKeptTexts()
{
    PageWriteResult kept = PageWriteResult::of(Outcome::OriginalKept, "/home/ann/page.htm");
    // OriginalKept shows the same text as a failed write, and backupMessage adds the path held in
    // backupPath.
    kept.backupPath = "/home/ann/.cache/tovrell/page.htm.x1.orig";
    QCOMPARE(kept.message(), ReadOnlyText);
    QCOMPARE(kept.backupMessage(), QString::fromUtf8("Исходное содержимое файла сохранено в "
                                                     "/home/ann/.cache/tovrell/page.htm.x1.orig"));
}

void TestApplyHead::symbolicLinkWrittenThrough()
{
    QVERIFY(QDir(m_dir->path()).mkdir("site"));
    const QString real = path("site/page.htm");
    writeFile(real, "<head></head>\n<body>x</body>\n");
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // The link text is relative, so it resolves against the folder the link sits in.
    QVERIFY(QFile::link("site/page.htm", path("link.htm")));

    const QByteArray merged =
        contentOf(readAndWrite(path("link.htm"), PageKind::Existing, Head), real);
    // The expectation shows the body's LF line break written back as CR LF.
    QCOMPARE(merged, Head + "<body>x</body>\r\n");
    // The link stays a link: the write goes through it to the real file, without putting a regular
    // file in its place.
    QVERIFY(QFileInfo(path("link.htm")).isSymLink());
    QCOMPARE(readFile(real), merged);
    // The real file keeps its 0640 mode.
    QCOMPARE(int(statusOf(real).st_mode & 07777), 0640);
    // No temporary file is left beside the real page.
    QCOMPARE(entriesOf(path("site")), QStringList{"page.htm"});
}

// Each row builds folders, files and links (the link's text exactly as given), names the
// path the user typed, and the file that must be written; every other file stays as it was
// and no file is added anywhere.
void TestApplyHead::linkLayouts_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    // Pairs of link name and link text; a trailing odd entry is ignored by the loops below.
    QTest::addColumn<QStringList>("links"); // "name", "target", "name", "target", ...
    QTest::addColumn<QString>("typed");
    // An empty value means the typed path must fail with "Cannot open file" and nothing may be
    // written.
    QTest::addColumn<QString>("written"); // empty: "Cannot open file", nothing written

    // "alias" points to real/sub, and real/sub/page.html holds "../data/page.html". Through the
    // alias, that text resolves against real/sub, giving real/data/page.html; resolving it against
    // the typed alias would reach the decoy data/page.html.
    const QStringList throughLinkedFolder = {"alias", "real/sub", "real/sub/page.html",
                                             "../data/page.html"};
    QTest::newRow("relative link inside a linked folder")
        << QStringList{"real/sub", "real/data", "data"}
        << QStringList{"real/data/page.html", "data/page.html"} << throughLinkedFolder
        << "alias/page.html"
        << "real/data/page.html";
    QTest::newRow("relative link inside a linked folder, no decoy")
        << QStringList{"real/sub", "real/data", "data"} << QStringList{"real/data/page.html"}
        << throughLinkedFolder << "alias/page.html"
        << "real/data/page.html";
    // a.html leads to b.html, and b.html to site/c.html; the write must follow the whole chain.
    QTest::newRow("chain of links")
        << QStringList{"site"} << QStringList{"site/c.html"}
        << QStringList{"a.html", "b.html", "b.html", "site/c.html"} << "a.html"
        << "site/c.html";
    // "in" points to deep/inner, so ".." climbs from deep/inner to deep and the typed path reaches
    // deep/page.html, not the top-level page.html that a textual ".." would give.
    QTest::newRow(".. after a linked folder")
        << QStringList{"deep/inner"} << QStringList{"deep/page.html", "page.html"}
        << QStringList{"in", "deep/inner"} << "in/../page.html"
        << "deep/page.html";
    // Each of the next three rows ends nowhere: a link to a missing file, a chain into a missing
    // folder, and a loop of two links.
    QTest::newRow("dangling link")
        << QStringList{} << QStringList{} << QStringList{"page.html", "gone.html"} << "page.html"
        << "";
    QTest::newRow("dangling link in a chain")
        << QStringList{} << QStringList{}
        << QStringList{"page.html", "next.html", "next.html", "gone/x.html"} << "page.html"
        << "";
    QTest::newRow("link loop") << QStringList{} << QStringList{}
                               << QStringList{"a.html", "b.html", "b.html", "a.html"} << "a.html"
                               << "";
}

void TestApplyHead::linkLayouts()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    const QByteArray original = "<head><title>old</title></head>\n<body>page</body>\n";
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(path(folder)));
    // Each file's name is added to its content, so a write to the wrong file is seen.
    for (const QString &file : files)
        writeFile(path(file), original + file.toUtf8());
    // symlink takes the link text first and the link's path second; the text is stored exactly as
    // given.
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        QCOMPARE(::symlink(QFile::encodeName(links[i + 1]).constData(),
                           QFile::encodeName(path(links[i])).constData()),
                 0);
    // Lists every entry under the folder, hidden and system ones and dangling links included,
    // sorted for comparison; without FollowSymlinks it does not descend through linked folders.
    const auto everything = [this] {
        QStringList all;
        QDirIterator it(m_dir->path(),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList before = everything();

    const QString message = messageOf(readAndWrite(path(typed), PageKind::Existing, Head));

    QCOMPARE(message, written.isEmpty() ? "Cannot open file " + path(typed) : QString());
    for (const QString &file : files) {
        // Only the file named in `written` gets Head and the body with its CR LF; every other file
        // must match what was written at the start.
        const QByteArray expected = file == written ? Head + "<body>page</body>\r\n" + file.toUtf8()
                                                    : original + file.toUtf8();
        QCOMPARE(readFile(path(file)), expected);
    }
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        // readlink adds no terminating NUL, so the zeroed buffer supplies one for any link text
        // shorter than 4096 bytes.
        char text[4096] = {};
        QVERIFY(::readlink(QFile::encodeName(path(links[i])).constData(), text, sizeof text) > 0);
        QCOMPARE(QFile::decodeName(text), links[i + 1]);
    }
    // The full listing must match, so no file, folder or link was added or removed anywhere.
    QCOMPARE(everything(), before);
}

// Nothing but a regular file is read or replaced, and nothing blocks on a pipe.
void TestApplyHead::onlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("targetKind");

    // Each kind of non-regular target is tried both as an existing page and as a new one.
    for (const QString &kind :
         {"pipe", "link to a pipe", "link to /dev/null", "device", "folder"}) {
        QTest::addRow("existing, %s", qPrintable(kind)) << kind << int(PageKind::Existing);
        QTest::addRow("new, %s", qPrintable(kind)) << kind << int(PageKind::New);
    }
}

void TestApplyHead::onlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, targetKind);

    const QString target = path("page.htm");
    const QByteArray nativeTarget = QFile::encodeName(target);
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(nativeTarget.constData(), 0644), 0);
    } else if (kind == "link to a pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
        QVERIFY(QFile::link("fifo", target));
    } else if (kind == "link to /dev/null") {
        QVERIFY(QFile::link("/dev/null", target));
    } else if (kind == "device") {
        // Making a device takes privilege; without it the row is skipped.
        if (::mknod(nativeTarget.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("only root can make a device");
    } else {
        QVERIFY(QDir().mkdir(target));
    }
    struct stat before;
    // lstat looks at the entry itself, not at what a link points to, so a link replaced by a file
    // would be seen.
    QCOMPARE(::lstat(nativeTarget.constData(), &before), 0);
    const QStringList entries = entriesOf(m_dir->path());

    QString message;
    {
        // Opening a pipe can block until its other end is opened; the guard turns such a hang into
        // the end of the process, and the block scope cancels the alarm as soon as the call
        // returns.
        BlockGuard guard;
        message = messageOf(readAndWrite(target, PageKind(targetKind), Head));
    }

    // An existing target gets "Cannot open file", a new one "Cannot create file", each with its
    // path.
    QCOMPARE(message, (PageKind(targetKind) == PageKind::Existing ? "Cannot open file "
                                                                  : "Cannot create file ") +
                          target);
    struct stat after;
    QCOMPARE(::lstat(nativeTarget.constData(), &after), 0);
    // The same inode and mode mean the entry was neither replaced nor changed in kind.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(entriesOf(m_dir->path()), entries);
}

void TestApplyHead::hardLinkedPage()
{
    const QString page = path("page.htm");
    writeFile(page, "<head></head><body>x</body>");
    // other.htm is a second name for the same inode.
    QCOMPARE(::link(QFile::encodeName(page).constData(),
                    QFile::encodeName(path("other.htm")).constData()),
             0);
    const ino_t inode = statusOf(page).st_ino;

    QCOMPARE(contentOf(readAndWrite(page, PageKind::Existing, Head), page),
             Head + "<body>x</body>");
    QCOMPARE(readFile(path("other.htm")), Head + "<body>x</body>");
    // Same inode and still two links: the page was written in place, since putting a new file in
    // its place would leave other.htm on the old content.
    QCOMPARE(statusOf(page).st_ino, inode);
    QCOMPARE(statusOf(page).st_nlink, nlink_t(2));
    QCOMPARE(entriesOf(m_dir->path()), QStringList({"other.htm", "page.htm"}));
}

void TestApplyHead::permissionsKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");

    // The rows cover modes with and without group or other bits, including execute bits.
    QTest::newRow("existing, 0600") << int(PageKind::Existing) << 0600;
    QTest::newRow("existing, 0640") << int(PageKind::Existing) << 0640;
    QTest::newRow("existing, 0604") << int(PageKind::Existing) << 0604;
    QTest::newRow("existing, 0775") << int(PageKind::Existing) << 0775;
    QTest::newRow("new, 0660") << int(PageKind::New) << 0660;
}

void TestApplyHead::permissionsKept()
{
    QFETCH(int, kind);
    QFETCH(int, mode);

    const QString target = path("page.htm");
    writeFile(target, "<body>x</body>");
    // The mode is set after the file is written, so the umask does not touch it.
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    // New rows also write over the file that is already there, and its mode must survive that too.
    QVERIFY(readAndWrite(target, PageKind(kind), Head).succeeded());
    QCOMPARE(int(statusOf(target).st_mode & 07777), mode);
}

void TestApplyHead::fullDiskKeepsOriginal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("message");

    const QString writeError = ReadOnlyText;
    // A small page fits in the write buffer, so the full disk shows only when it is flushed.
    QTest::newRow("existing, small page") << int(PageKind::Existing) << 300 << writeError;
    QTest::newRow("existing, large page") << int(PageKind::Existing) << 100000 << writeError;
    // A new page reports a different message from the one an existing page gets.
    QTest::newRow("new") << int(PageKind::New) << 300 << "Stream write error";
}

void TestApplyHead::fullDiskKeepsOriginal()
{
    QFETCH(int, kind);
    QFETCH(int, pageSize);
    QFETCH(QString, message);

    // A 512k file system of its own lets fillDisk use up all the space without touching the rest
    // of the machine.
    if (!mountSmallDisk("512k"))
        QSKIP("mounting a small tmpfs is not permitted here");
    const QString target = m_mountPoint + "/page.htm";
    const QByteArray original = "<head></head><body>" + QByteArray(pageSize, 'x') + "</body>";
    writeFile(target, original);
    // The original is written before the disk is filled, so it fits and the apply is what runs out
    // of space.
    fillDisk(m_mountPoint);

    QCOMPARE(messageOf(readAndWrite(target, PageKind(kind), Head)), message);
    QCOMPARE(readFile(target), original);
    // Only the filler and the page remain: no partial temporary file is left behind.
    QCOMPARE(entriesOf(m_mountPoint), QStringList({"filler", "page.htm"}));
}

void TestApplyHead::failedReplaceKeepsOriginal()
{
    // An append-only folder takes the temporary file but refuses to let it replace the page.
    const QString target = path("page.htm");
    const QByteArray original = "<body>old</body>";
    writeFile(target, original);
    // The flag is set on the folder, not on the page; if it cannot be set the test is skipped.
    if (!setAttribute(m_dir->path(), FS_APPEND_FL, true))
        QSKIP("the append-only attribute cannot be set here");

    // A refused replace counts as a failed write, and the page keeps its bytes.
    QCOMPARE(int(readAndWrite(target, PageKind::Existing, Head).outcome),
             int(Outcome::WriteFailed));
    QCOMPARE(readFile(target), original);
}

void TestApplyHead::inPlaceWhenFolderRefusesNewFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("existing, grows")
        << int(PageKind::Existing) << QByteArray("<body>x</body>") << Head + "<body>x</body>";
    // The head of 5000 spaces makes the new page much shorter, so an in-place write must also cut
    // off the old tail.
    QTest::newRow("existing, shrinks")
        << int(PageKind::Existing) << "<head>" + QByteArray(5000, ' ') + "</head><body>x</body>"
        << Head + "<body>x</body>";
    // A new page starts from an empty existing file in this test.
    QTest::newRow("new") << int(PageKind::New) << QByteArray() << Head;
}

void TestApplyHead::inPlaceWhenFolderRefusesNewFiles()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, expected);

    const QString target = path("page.htm");
    writeFile(target, original);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // The inode is recorded to prove later that the page was written in place, not replaced.
    const ino_t inode = statusOf(target).st_ino;
    // An immutable folder refuses new files even to root, while its files stay writable.
    if (!setAttribute(m_dir->path(), FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set here");

    QVERIFY(readAndWrite(target, PageKind(kind), Head).succeeded());
    QCOMPARE(readFile(target), expected);
    // The same inode and mode show the page was rewritten where it was.
    QCOMPARE(statusOf(target).st_ino, inode);
    QCOMPARE(int(statusOf(target).st_mode & 07777), 0640);
}

void TestApplyHead::inPlaceOnFullDiskPutsOriginalBack()
{
    if (!mountSmallDisk("512k"))
        QSKIP("mounting a small tmpfs is not permitted here");
    const QString target = m_mountPoint + "/page.htm";
    // The original is about 20 KB; after fillDisk there is no free space, and the immutable mount
    // point below stops a temporary file from being made.
    const QByteArray original = "<head></head><body>" + QByteArray(20000, 'x') + "</body>";
    writeFile(target, original);
    fillDisk(m_mountPoint);
    if (!setAttribute(m_mountPoint, FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set on tmpfs here");

    // The new page is larger than the old one, so writing it in place runs out of space.
    const QByteArray bigHead = Head + QByteArray(50000, ' ');
    QCOMPARE(int(readAndWrite(target, PageKind::Existing, bigHead).outcome),
             int(Outcome::WriteFailed));
    // The write fails, and the original bytes must be back in the file.
    QCOMPARE(readFile(target), original);
}

void TestApplyHead::createEmptyFile_data()
{
    QTest::addColumn<bool>("fileExists");

    QTest::newRow("new file") << false;
    QTest::newRow("existing file is emptied") << true;
}

void TestApplyHead::createEmptyFile()
{
    QFETCH(bool, fileExists);

    // An existing file with content must come out empty, not be left as it was.
    if (fileExists)
        writeFile(path("new.htm"), "old content");
    QVERIFY(createEmptyPage(path("new.htm")).succeeded());
    QVERIFY(QFileInfo::exists(path("new.htm")));
    QCOMPARE(readFile(path("new.htm")), QByteArray());
}

void TestApplyHead::createEmptyFileErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The code and text are what InOutError::fromErrno gives for the errno that createEmptyPage
    // stores.
    QTest::newRow("folder is gone") << "gone/new.htm" << 2 << "File not found";
    QTest::newRow("path is a folder") << "sub" << 5 << "File access denied";
    QTest::newRow("read-only file") << "readonly.htm" << 5 << "File access denied";
}

void TestApplyHead::createEmptyFileErrors()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, text);

    // The folder and the read-only file are made in every row, so each name has its target ready.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    writeFile(path("readonly.htm"), "kept");
    // Only read permission for owner and group, so opening the file for writing is refused.
    QVERIFY(QFile::setPermissions(path("readonly.htm"), QFile::ReadOwner | QFile::ReadGroup));
    const PageWriteResult result = createEmptyPage(path(name));
    QVERIFY(!result.succeeded());
    const InOutError error = InOutError::fromErrno(result.errorNumber);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), text);
    // The read-only file keeps its content whichever row runs.
    QCOMPARE(readFile(path("readonly.htm")), QByteArray("kept"));
}

TEST_MAIN(TestApplyHead, Core)
#include "tst_applyhead.moc"
