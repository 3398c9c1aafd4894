/*
 * Tests how tovrell puts an HTML head into a target page. mergeHead joins a new head with the
 * existing text from its first "<body" on and normalises that text's line breaks to CR LF.
 * applyHead reads, merges and writes a target of kind Existing or New, SafeFileWriter does the
 * writing, and createEmptyFile empties or creates a file. init() gives each test a fresh
 * QTemporaryDir; cleanup() first lifts file attributes and unmounts any tmpfs, so neither can
 * block removal of the folder. Failures are caused for real, through chmod, the immutable and
 * append-only attributes, a full tmpfs and the writer's break-off setting; tests then check that
 * the original bytes, mode, inode and folder contents are unchanged.
 */
#include "Errors.h"
#include "SafeFileWriter.h"
#include "TargetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrell;

namespace {

// The head merged into pages in most tests; it is already in CR LF form.
const QByteArray Head = "<HTML>\r\n<HEAD>\r\n<TITLE>New</TITLE>\r\n</HEAD>\r\n";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns "<missing>" when the file can't be opened, so a missing file never matches an expected
// empty text.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns the stat of the path, or a zero-filled struct when stat fails.
struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Sets or clears the immutable or append-only attribute; false where the file system or
// the user's rights do not allow it.
bool setAttribute(const QString &path, int attribute, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Reads the current flag word first so only the given bits change; when reading fails, setting
    // is not tried and false is returned.
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | attribute : flags & ~attribute;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// Fills the file system that holds `folder` to the last byte.
void fillDisk(const QString &folder)
{
    QFile filler(folder + "/filler");
    // Unbuffered, so each write reaches the file system and the loops see the first short write at
    // once.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // 4 KiB blocks fill most of the space, then single bytes use up what is left smaller than a
    // block.
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
}

QStringList entriesOf(const QString &folder)
{
    // Sorted by name so the result compares against fixed lists such as {"filler", "page.htm"}.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                  QDir::Name);
}

// Shared by mergeHead and applyExisting, so the pure merge and the file round trip are held to the
// same expected bytes.
void addMergeRows()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("typical page")
        << Head
        << QByteArray("<!DOCTYPE html>\r\n<html><head><title>Old</title></head>\r\n"
                      "<body>\r\n<p>Hi</p>\r\n</body></html>\r\n")
        << Head + "<body>\r\n<p>Hi</p>\r\n</body></html>\r\n";
    QTest::newRow("upper-case BODY keeps its case")
        << Head << QByteArray("<HTML><HEAD></HEAD>\r\n<BODY BGCOLOR=white>\r\nText</BODY>")
        << Head + "<BODY BGCOLOR=white>\r\nText</BODY>";
    // Matching ignores letter case and looks only at the characters "<body", so a longer tag name
    // still counts.
    QTest::newRow("mixed case, longer tag name")
        << Head << QByteArray("<head></head><bOdYx>rest") << Head + "<bOdYx>rest";
    // The first "<body" counts even inside a comment; the rest of that comment stays in the
    // result.
    QTest::newRow("<body inside a head comment")
        << Head << QByteArray("<head><!-- <body> later --></head>\n<body>x</body>\n")
        << Head + "<body> later --></head>\r\n<body>x</body>\r\n";
    QTest::newRow("body at the very start")
        << Head << QByteArray("<body>\n") << Head + "<body>\r\n";
    QTest::newRow("lone LF") << Head << QByteArray("<head>\n</head>\n<body>\na\n\nb\n</body>\n")
                             << Head + "<body>\r\na\r\n\r\nb\r\n</body>\r\n";
    QTest::newRow("lone CR") << Head << QByteArray("<head>\r</head>\r<body>\ra\r\rb\r</body>\r")
                             << Head + "<body>\r\na\r\n\r\nb\r\n</body>\r\n";
    QTest::newRow("CR LF kept") << Head << QByteArray("<body>\r\na\r\n\r\nb\r\n")
                                << Head + "<body>\r\na\r\n\r\nb\r\n";
    // A CR LF pair is one break, and every lone CR or LF is one: "\n\r" gives two breaks, "\r\r\n"
    // two and "\n\n\r\n" three.
    QTest::newRow("mixed breaks") << Head << QByteArray("<body>1\n\r2\r\r\n3\n\n\r\n4\r")
                                  << Head + "<body>1\r\n\r\n2\r\n\r\n3\r\n\r\n\r\n4\r\n";
    QTest::newRow("empty existing file") << Head << QByteArray() << Head;
    // Without "<body" the whole existing text follows the head, with its breaks normalised.
    QTest::newRow("no <body: whole text kept, breaks normalised")
        << Head << QByteArray("<html>\n<head><title>Old</title></head>\n</html>")
        << Head + "<html>\r\n<head><title>Old</title></head>\r\n</html>";
    QTest::newRow("broken tags are not body")
        << Head << QByteArray("< body><bod y><bod\n") << Head + "< body><bod y><bod\r\n";
    QTest::newRow("<bod at the very end") << Head << QByteArray("x<bod") << Head + "x<bod";
    // The head is put in front as given, even without a final break, and the body part follows
    // right after it.
    QTest::newRow("preview without its last line break")
        << QByteArray("<HTML>\r\n</HEAD>") << QByteArray("<head></head>\n<body>\n")
        << QByteArray("<HTML>\r\n</HEAD><body>\r\n");
    QTest::newRow("empty preview")
        << QByteArray() << QByteArray("<x><body>") << QByteArray("<body>");
    // Explicit lengths keep the NUL bytes; bytes that are not valid UTF-8 are copied unchanged,
    // and only the LF becomes CR LF.
    QTest::newRow("NUL and invalid bytes kept byte for byte")
        << Head << QByteArray("\0<head>\xff</head><body>\0\x98\xc3\x28\n\xed\xa0\x80\0", 30)
        << Head + QByteArray("<body>\0\x98\xc3\x28\r\n\xed\xa0\x80\0", 16);
    // Long texts of breaks in every mix and position: they cross the blocks that long pages are
    // scanned in. The expected text is made by plain replacements.
    QRandomGenerator random(2024);
    // The fixed seed makes these random rows the same on every run.
    for (int row = 0; row < 4; ++row) {
        const QByteArray pieces[] = {"\r", "\n", "\r\n", "\n\r", "a", "<b>", "text of a line"};
        QByteArray text = "<body>";
        while (text.size() < 3000)
            text += pieces[random.bounded(7)];
        QByteArray normalised = text;
        // The chained replacements apply the rule the merge must follow: CR LF becomes LF, then
        // every lone CR becomes LF, then every LF becomes CR LF.
        normalised.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        QTest::addRow("long mixed text %d", row)
            << Head << "<head>\n</head>" + text << Head + normalised;
    }
    // A long body already in CR LF form must come out byte for byte unchanged.
    const QByteArray crLfText = "<body>" + QByteArray("line of text\r\n").repeated(300);
    QTest::newRow("long CR LF text") << Head << "<head></head>\r\n" + crLfText << Head + crLfText;
    QTest::newRow("UTF-8 page kept")
        << Head << QByteArray("<body>Привет\n") << Head + QByteArray("<body>Привет\r\n");
}

} // namespace

class TestTargetFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mergeHead_data();
    void mergeHead();
    void applyExisting_data();
    void applyExisting();
    void applyNew_data();
    void applyNew();
    void applyTwiceMovesNothing();

    void missingExistingTarget();
    void newTargetCannotBeCreated_data();
    void newTargetCannotBeCreated();
    void readOnlyTargetLeftUntouched_data();
    void readOnlyTargetLeftUntouched();
    void targetWriteErrorText();

    void symbolicLinkWrittenThrough();
    void permissionsKept_data();
    void permissionsKept();
    void ownerAndGroupKept();

    void writeBreakingOffKeepsOriginal_data();
    void writeBreakingOffKeepsOriginal();
    void fullDiskKeepsOriginal_data();
    void fullDiskKeepsOriginal();
    void failedReplaceKeepsOriginal();
    void inPlaceWhenFolderRefusesNewFiles_data();
    void inPlaceWhenFolderRefusesNewFiles();
    void inPlaceBreakingOffPutsOriginalBack_data();
    void inPlaceBreakingOffPutsOriginalBack();
    void inPlaceOnFullDiskPutsOriginalBack();

    void createEmptyFile_data();
    void createEmptyFile();
    void createEmptyFileErrors_data();
    void createEmptyFileErrors();

private:
    // Valid only between init() and cleanup(), while m_dir exists.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    bool mountSmallDisk(const QString &size);

    QScopedPointer<QTemporaryDir> m_dir;
    // Set only while a tmpfs is mounted; cleanup() unmounts it and clears this field.
    QString m_mountPoint;
};

void TestTargetFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestTargetFile::cleanup()
{
    // The folder's attributes are cleared first, since an immutable or append-only folder keeps
    // QTemporaryDir from deleting its files.
    setAttribute(m_dir->path(), FS_IMMUTABLE_FL | FS_APPEND_FL, false);
    if (!m_mountPoint.isEmpty()) {
        setAttribute(m_mountPoint, FS_IMMUTABLE_FL, false);
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        m_mountPoint.clear();
    }
    m_dir.reset();
}

// A small file system of its own (tmpfs) at "disk" inside the temporary folder, so a full
// disk can be produced for real. False where mounting is not permitted.
bool TestTargetFile::mountSmallDisk(const QString &size)
{
    const QString mountPoint = path("disk");
    QDir().mkpath(mountPoint);
    const QByteArray options = "size=" + size.toLatin1();
    // Mounting needs privileges the process may lack; the caller skips its test when this returns
    // false.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                options.constData()) != 0)
        return false;
    m_mountPoint = mountPoint;
    return true;
}

void TestTargetFile::mergeHead_data()
{
    addMergeRows();
}

void TestTargetFile::mergeHead()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);

    QCOMPARE(tovrell::mergeHead(head, existing), expected);
}

void TestTargetFile::applyExisting_data()
{
    addMergeRows();
}

void TestTargetFile::applyExisting()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);

    writeFile(path("page.htm"), existing);
    // applyHead returns the merged bytes, which must also be what the file now holds.
    QCOMPARE(applyHead(path("page.htm"), TargetKind::Existing, head), expected);
    QCOMPARE(readFile(path("page.htm")), expected);
    // Only page.htm remains, so no temporary or backup file is left behind.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

void TestTargetFile::applyNew_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("made empty") << true << Head;
    QTest::newRow("not there yet") << false << Head;
    // The length 21 keeps the NUL; a New target gets the text as typed, with its LFs left alone.
    QTest::newRow("no last line break, lone LF, NUL kept as typed")
        << true << QByteArray("<HTML>\n<HEAD>\0</HEAD>", 21);
    QTest::newRow("empty text") << true << QByteArray();
}

void TestTargetFile::applyNew()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, text);

    if (fileExists)
        writeFile(path("new.htm"), QByteArray());
    // A New target is written as given, with no merge, and applyHead returns an empty array for
    // it.
    QCOMPARE(applyHead(path("new.htm"), TargetKind::New, text), QByteArray());
    QCOMPARE(readFile(path("new.htm")), text);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"new.htm"});
}

void TestTargetFile::applyTwiceMovesNothing()
{
    writeFile(path("page.htm"), "<head></head>\n<body>x</body>\n");
    const QByteArray first = applyHead(path("page.htm"), TargetKind::Existing, Head);
    // Merging a page that already has the head gives the same bytes again.
    QCOMPARE(applyHead(path("page.htm"), TargetKind::Existing, Head), first);
    QCOMPARE(readFile(path("page.htm")), first);
}

void TestTargetFile::missingExistingTarget()
{
    // A missing file and a missing folder must both raise the "Cannot open file" error, not
    // TargetWriteError, and nothing may be created.
    for (const QString &target : {path("gone.htm"), path("gone/page.htm")}) {
        try {
            applyHead(target, TargetKind::Existing, Head);
            QFAIL("no error");
        } catch (const TargetWriteError &) {
            QFAIL("a read failure is not a write failure");
        } catch (const Error &error) {
            QCOMPARE(error.message(), "Cannot open file " + target);
        }
        QVERIFY(!QFile::exists(target));
    }
}

void TestTargetFile::newTargetCannotBeCreated_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("folder is gone") << "gone/new.htm";
    QTest::newRow("path is a folder") << "sub";
}

void TestTargetFile::newTargetCannotBeCreated()
{
    QFETCH(QString, name);

    // "sub" is created as a folder, so the "path is a folder" row asks applyHead to create a file
    // where a folder stands.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    try {
        applyHead(path(name), TargetKind::New, Head);
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(), "Cannot create file " + path(name));
    }
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"sub"});
}

void TestTargetFile::readOnlyTargetLeftUntouched_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("immutable");

    const int existing = int(TargetKind::Existing);
    const int fresh = int(TargetKind::New);
    QTest::newRow("existing, 0444") << existing << 0444 << false;
    QTest::newRow("existing, 0000") << existing << 0000 << false;
    QTest::newRow("existing, immutable") << existing << 0644 << true;
    QTest::newRow("new, 0444") << fresh << 0444 << false;
    QTest::newRow("new, immutable") << fresh << 0644 << true;
}

void TestTargetFile::readOnlyTargetLeftUntouched()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(bool, immutable);

    const QString target = path("page.htm");
    const QByteArray original = "<head></head>\n<body>old</body>\n";
    writeFile(target, original);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    // The immutable attribute needs rights the test may lack, so the row is skipped when it can't
    // be set.
    if (immutable && !setAttribute(target, FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set here");

    QString message;
    try {
        applyHead(target, TargetKind(kind), Head);
    } catch (const Error &error) {
        message = error.message();
    }
    // Cleared before the checks, so a failed comparison can't leave behind an immutable file that
    // cleanup() would not clear.
    setAttribute(target, FS_IMMUTABLE_FL, false);

    // An Existing target reports TargetWriteError's message, a New one the "Cannot create file"
    // message.
    QCOMPARE(message, TargetKind(kind) == TargetKind::Existing ? TargetWriteError().message()
                                                               : "Cannot create file " + target);
    QCOMPARE(readFile(target), original);
    // Neither the chmod mode nor the immutable attribute may be changed by the failed write.
    QCOMPARE(int(statusOf(target).st_mode & 07777), mode);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

void TestTargetFile::targetWriteErrorText()
{
    // Compared with the exact text, so any change to the message makes this test fail.
    QCOMPARE(TargetWriteError().message(),
             QString::fromUtf8("Файл не найден или имеет аттрибуты \"Только чтение\". Если файл "
                               "всё же надо переписать, измените его аттрибуты и повторите "
                               "попытку."));
}

void TestTargetFile::symbolicLinkWrittenThrough()
{
    QVERIFY(QDir(m_dir->path()).mkdir("site"));
    const QString real = path("site/page.htm");
    writeFile(real, "<head></head>\n<body>x</body>\n");
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // A relative link, link.htm, points to site/page.htm inside the temporary folder.
    QVERIFY(QFile::link("site/page.htm", path("link.htm")));

    const QByteArray merged = applyHead(path("link.htm"), TargetKind::Existing, Head);
    QCOMPARE(merged, Head + "<body>x</body>\r\n");
    // The link must still be a link, and the real file gets the merged bytes with its 0640 mode.
    QVERIFY(QFileInfo(path("link.htm")).isSymLink());
    QCOMPARE(readFile(real), merged);
    QCOMPARE(int(statusOf(real).st_mode & 07777), 0640);
    // The site folder holds only the page, so nothing was written beside the real file.
    QCOMPARE(entriesOf(path("site")), QStringList{"page.htm"});
}

void TestTargetFile::permissionsKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");

    QTest::newRow("existing, 0600") << int(TargetKind::Existing) << 0600;
    QTest::newRow("existing, 0640") << int(TargetKind::Existing) << 0640;
    QTest::newRow("existing, 0604") << int(TargetKind::Existing) << 0604;
    QTest::newRow("existing, 0775") << int(TargetKind::Existing) << 0775;
    QTest::newRow("new, 0660") << int(TargetKind::New) << 0660;
}

void TestTargetFile::permissionsKept()
{
    QFETCH(int, kind);
    QFETCH(int, mode);

    const QString target = path("page.htm");
    writeFile(target, "<body>x</body>");
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    applyHead(target, TargetKind(kind), Head);
    // The mode after the write must equal the mode set before it, for Existing and New targets
    // alike.
    QCOMPARE(int(statusOf(target).st_mode & 07777), mode);
}

void TestTargetFile::ownerAndGroupKept()
{
    // Only root can hand a file to another user and group.
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString target = path("page.htm");
    writeFile(target, "<body>x</body>");
    // The file is given to a different owner and group, which the rewritten file must keep.
    QCOMPARE(::chown(QFile::encodeName(target).constData(), 4321, 4322), 0);

    applyHead(target, TargetKind::Existing, Head);
    QCOMPARE(statusOf(target).st_uid, uid_t(4321));
    QCOMPARE(statusOf(target).st_gid, gid_t(4322));
    QCOMPARE(readFile(target), Head + "<body>x</body>");
}

void TestTargetFile::writeBreakingOffKeepsOriginal_data()
{
    QTest::addColumn<qint64>("breakOffAfter");

    QTest::newRow("nothing written") << qint64(0);
    QTest::newRow("a few bytes") << qint64(7);
    QTest::newRow("all but the last byte") << qint64(Head.size() + 5);
}

void TestTargetFile::writeBreakingOffKeepsOriginal()
{
    QFETCH(qint64, breakOffAfter);

    const QString target = path("page.htm");
    const QByteArray original = "<html>\r\n<body>old page</body>";
    writeFile(target, original);

    SafeFileWriter writer(target);
    // With a break-off point set, write returns BrokeOff; the target must still hold the original,
    // and no other file may remain in the folder.
    writer.setBreakOffAfter(breakOffAfter);
    QCOMPARE(writer.write(Head + "<body>x</body>"), SafeFileWriter::Outcome::BrokeOff);
    QCOMPARE(readFile(target), original);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
}

void TestTargetFile::fullDiskKeepsOriginal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("message");

    const QString writeError = TargetWriteError().message();
    // A small page fits in the write buffer, so the full disk shows only when it is flushed.
    QTest::newRow("existing, small page") << int(TargetKind::Existing) << 300 << writeError;
    QTest::newRow("existing, large page") << int(TargetKind::Existing) << 100000 << writeError;
    // A New target reports the stream's own error text instead of TargetWriteError's message.
    QTest::newRow("new") << int(TargetKind::New) << 300 << "Stream write error";
}

void TestTargetFile::fullDiskKeepsOriginal()
{
    QFETCH(int, kind);
    QFETCH(int, pageSize);
    QFETCH(QString, message);

    if (!mountSmallDisk("512k"))
        QSKIP("mounting a small tmpfs is not permitted here");
    const QString target = m_mountPoint + "/page.htm";
    // The page is written before the disk is filled, so it exists in full and only the new write
    // lacks space.
    const QByteArray original = "<head></head><body>" + QByteArray(pageSize, 'x') + "</body>";
    writeFile(target, original);
    fillDisk(m_mountPoint);

    try {
        applyHead(target, TargetKind(kind), Head);
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(readFile(target), original);
    // Only the filler and the page remain, so the failed write left nothing behind.
    QCOMPARE(entriesOf(m_mountPoint), QStringList({"filler", "page.htm"}));
}

void TestTargetFile::failedReplaceKeepsOriginal()
{
    // An append-only folder takes the temporary file but refuses to let it replace the page.
    const QString target = path("page.htm");
    const QByteArray original = "<body>old</body>";
    writeFile(target, original);
    // Setting the append-only attribute needs rights the test may lack, so it is skipped without
    // them.
    if (!setAttribute(m_dir->path(), FS_APPEND_FL, true))
        QSKIP("the append-only attribute cannot be set here");

    QVERIFY_THROWS_EXCEPTION(TargetWriteError, applyHead(target, TargetKind::Existing, Head));
    QCOMPARE(readFile(target), original);
}

void TestTargetFile::inPlaceWhenFolderRefusesNewFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("existing, grows")
        << int(TargetKind::Existing) << QByteArray("<body>x</body>") << Head + "<body>x</body>";
    // This original is 5000 bytes longer than the result, so an in-place write must also cut off
    // the old tail.
    QTest::newRow("existing, shrinks")
        << int(TargetKind::Existing) << QByteArray(5000, 'h') + "<body>x</body>"
        << Head + "<body>x</body>";
    QTest::newRow("new") << int(TargetKind::New) << QByteArray() << Head;
}

void TestTargetFile::inPlaceWhenFolderRefusesNewFiles()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, expected);

    const QString target = path("page.htm");
    writeFile(target, original);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // The inode is noted so the check below can show the page was rewritten in place, not replaced
    // by a new file.
    const ino_t inode = statusOf(target).st_ino;
    // An immutable folder refuses new files even to root, while its files stay writable.
    if (!setAttribute(m_dir->path(), FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set here");

    applyHead(target, TargetKind(kind), Head);
    QCOMPARE(readFile(target), expected);
    // The same inode and the same 0640 mode confirm the in-place path.
    QCOMPARE(statusOf(target).st_ino, inode);
    QCOMPARE(int(statusOf(target).st_mode & 07777), 0640);
}

void TestTargetFile::inPlaceBreakingOffPutsOriginalBack_data()
{
    QTest::addColumn<qint64>("breakOffAfter");

    QTest::newRow("nothing written") << qint64(0);
    QTest::newRow("part written") << qint64(30);
    // Head.size() + 2000 lies past the original's end but within the 3000-byte text, so the
    // break-off comes after the file has grown beyond its old size.
    QTest::newRow("longer than the original") << qint64(Head.size() + 2000);
}

void TestTargetFile::inPlaceBreakingOffPutsOriginalBack()
{
    QFETCH(qint64, breakOffAfter);

    const QString target = path("page.htm");
    const QByteArray original = "<head>old</head>\r\n<body>old page</body>";
    writeFile(target, original);
    if (!setAttribute(m_dir->path(), FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set here");

    SafeFileWriter writer(target);
    writer.setBreakOffAfter(breakOffAfter);
    QCOMPARE(writer.write(Head + QByteArray(3000, 'n')), SafeFileWriter::Outcome::BrokeOff);
    // The original must be back byte for byte, however much of the file was overwritten first.
    QCOMPARE(readFile(target), original);
}

void TestTargetFile::inPlaceOnFullDiskPutsOriginalBack()
{
    if (!mountSmallDisk("512k"))
        QSKIP("mounting a small tmpfs is not permitted here");
    const QString target = m_mountPoint + "/page.htm";
    const QByteArray original = "<head></head><body>" + QByteArray(20000, 'x') + "</body>";
    writeFile(target, original);
    fillDisk(m_mountPoint);
    // The mount point is made immutable only after fillDisk, which must first create its filler
    // file there.
    if (!setAttribute(m_mountPoint, FS_IMMUTABLE_FL, true))
        QSKIP("the immutable attribute cannot be set on tmpfs here");

    // The new page is larger than the old one, so writing it in place runs out of space.
    const QByteArray bigHead = Head + QByteArray(50000, ' ');
    // The old page is about 20 KB and the new head alone about 50 KB, with no free space left, so
    // the in-place write must fail and restore the original.
    QVERIFY_THROWS_EXCEPTION(TargetWriteError, applyHead(target, TargetKind::Existing, bigHead));
    QCOMPARE(readFile(target), original);
}

void TestTargetFile::createEmptyFile_data()
{
    QTest::addColumn<bool>("fileExists");

    QTest::newRow("new file") << false;
    QTest::newRow("existing file is emptied") << true;
}

void TestTargetFile::createEmptyFile()
{
    QFETCH(bool, fileExists);

    // An existing file with content must be emptied, not kept or appended to.
    if (fileExists)
        writeFile(path("new.htm"), "old content");
    tovrell::createEmptyFile(path("new.htm"));
    QVERIFY(QFileInfo::exists(path("new.htm")));
    QCOMPARE(readFile(path("new.htm")), QByteArray());
}

void TestTargetFile::createEmptyFileErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // Each failure reaches the caller as InOutError, and its code and text are compared as given
    // in the row.
    QTest::newRow("folder is gone") << "gone/new.htm" << 2 << "File not found";
    QTest::newRow("path is a folder") << "sub" << 5 << "File access denied";
    QTest::newRow("read-only file") << "readonly.htm" << 5 << "File access denied";
}

void TestTargetFile::createEmptyFileErrors()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, text);

    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    // The read-only file is made in every row so the final check always has a file to read; its
    // content must survive the failed call.
    writeFile(path("readonly.htm"), "kept");
    QVERIFY(QFile::setPermissions(path("readonly.htm"), QFile::ReadOwner | QFile::ReadGroup));
    try {
        tovrell::createEmptyFile(path(name));
        QFAIL("no error");
    } catch (const InOutError &error) {
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), text);
    }
    QCOMPARE(readFile(path("readonly.htm")), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestTargetFile)
#include "tst_targetfile.moc"
