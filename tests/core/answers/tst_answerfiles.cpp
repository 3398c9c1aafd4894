// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"
#include "FileFixtures.h"
#include "TestMain.h"
#include "answers/AnswerFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

// Registers Answer with the meta-type system so storeAndLoad_data can use it as a column type.
Q_DECLARE_METATYPE(tovrell::Answer)

class TestAnswerFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each one starts in a fresh, empty temporary folder.
    // Resetting the pointer deletes the previous folder.
    void init();

    void writeLinesBytes_data();
    void writeLinesBytes();
    void writeTextBytes_data();
    void writeTextBytes();
    void laterWriteReplacesFile();
    void pathWithOrWithoutSeparator();

    void readLines_data();
    void readLines();

    void writeLinesErrors_data();
    void writeLinesErrors();
    void writeTextErrors_data();
    void writeTextErrors();
    void readErrors_data();
    void readErrors();
    void readWithNoHandleLeft();
    void fullDisk();
    void onlyRegularAnswerFiles_data();
    void onlyRegularAnswerFiles();
    void readOnlyFileLeftUntouched();

    void errorTexts_data();
    void errorTexts();
    void errnoMapping_data();
    void errnoMapping();

    void storeAndLoad_data();
    void storeAndLoad();
    void loadStopsAtMissingFile_data();
    void loadStopsAtMissingFile();

    void deleteAllInFixedOrder();
    void deleteAllIgnoresFailures();
    void deleteAllInMissingFolder();

    void folderIsProgramDirWhenWritable();
    void folderFallsBackToPerUserData();

private:
    // Returns the marker "<missing>" when the file cannot be opened, so a comparison shows absence
    // rather than matching empty content.
    QByteArray fileBytes(const QString &name) const;

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestAnswerFiles::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QByteArray TestAnswerFiles::fileBytes(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void TestAnswerFiles::writeLinesBytes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("expected");

    // Each row gives the lines handed to writeLines and the exact bytes expected. Every line is
    // followed by CR LF, with no trimming or re-encoding.
    QTest::newRow("title") << AnswerFileName::Title << QList<QByteArray>{"My page"}
                           << QByteArray("My page\r\n");
    QTest::newRow("empty title") << AnswerFileName::Title << QList<QByteArray>{""}
                                 << QByteArray("\r\n");
    // Bytes outside ASCII and HTML-special characters are written unchanged, with no conversion or
    // escaping.
    QTest::newRow("cp1251 title kept as bytes")
        << AnswerFileName::Title << QList<QByteArray>{"\xcf\xf0\xe8\xe2\xe5\xf2 \"<&>\""}
        << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 \"<&>\"\r\n");
    QTest::newRow("robots") << AnswerFileName::Robots << QList<QByteArray>{"noindex", "nofollow"}
                            << QByteArray("noindex\r\nnofollow\r\n");
    QTest::newRow("author and e-mail")
        << AnswerFileName::AuthorReplyTo << QList<QByteArray>{"Ann", "ann@example.org"}
        << QByteArray("Ann\r\nann@example.org\r\n");
    // Two empty lines still produce two line breaks, so the file keeps its line count.
    QTest::newRow("empty author and e-mail")
        << AnswerFileName::AuthorReplyTo << QList<QByteArray>{"", ""} << QByteArray("\r\n\r\n");
    QTest::newRow("refresh none") << AnswerFileName::Refresh << QList<QByteArray>{"none"}
                                  << QByteArray("none\r\n");
    // Leading and trailing spaces reach the file as given.
    QTest::newRow("refresh spaces kept")
        << AnswerFileName::Refresh << QList<QByteArray>{" 30 "} << QByteArray(" 30 \r\n");
    QTest::newRow("pragma no-cache")
        << AnswerFileName::Pragma << QList<QByteArray>{"no-cache"} << QByteArray("no-cache\r\n");
}

void TestAnswerFiles::writeLinesBytes()
{
    QFETCH(QString, fileName);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, expected);

    AnswerFiles(m_dir->path()).writeLines(fileName, lines);
    QCOMPARE(fileBytes(fileName), expected);
}

void TestAnswerFiles::writeTextBytes_data()
{
    QTest::addColumn<QByteArray>("text");

    // writeText writes the memo bytes exactly, adding no line break and removing none.
    QTest::newRow("one line, no break added") << QByteArray("A page about cats");
    QTest::newRow("two lines") << QByteArray("first line\r\nsecond line");
    QTest::newRow("ends with a typed break") << QByteArray("cats, dogs\r\n");
    QTest::newRow("empty memo writes 0 bytes") << QByteArray();
    // The length is given explicitly because the embedded NUL would otherwise end the literal
    // there.
    QTest::newRow("NUL and high bytes") << QByteArray("a\0b\xff\x98", 5);
}

void TestAnswerFiles::writeTextBytes()
{
    QFETCH(QByteArray, text);

    AnswerFiles answers(m_dir->path());
    answers.writeText(AnswerFileName::Description, text);
    answers.writeText(AnswerFileName::Keywords, text);
    QCOMPARE(fileBytes(AnswerFileName::Description), text);
    QCOMPARE(fileBytes(AnswerFileName::Keywords), text);
}

void TestAnswerFiles::laterWriteReplacesFile()
{
    AnswerFiles answers(m_dir->path());
    // The shorter second write must leave no tail of the longer first one, so the file is replaced
    // or truncated rather than overwritten from the start.
    answers.writeLines(AnswerFileName::Title, {"A much longer first title"});
    answers.writeLines(AnswerFileName::Title, {"Second"});
    QCOMPARE(fileBytes(AnswerFileName::Title), QByteArray("Second\r\n"));

    answers.writeText(AnswerFileName::Keywords, "long, list, of, keywords");
    answers.writeText(AnswerFileName::Keywords, "short");
    QCOMPARE(fileBytes(AnswerFileName::Keywords), QByteArray("short"));
}

void TestAnswerFiles::pathWithOrWithoutSeparator()
{
    // pathOf joins the folder and the name with exactly one separator, whether or not the folder
    // ends in one.
    const QString expected = m_dir->path() + "/title.tmp";
    QCOMPARE(AnswerFiles(m_dir->path()).pathOf(AnswerFileName::Title), expected);
    QCOMPARE(AnswerFiles(m_dir->path() + '/').pathOf(AnswerFileName::Title), expected);
}

void TestAnswerFiles::readLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QByteArray>>("expected");

    // Each row gives file bytes, how many lines to ask for, and the expected values. Lines the
    // file lacks read as empty, and extra lines are ignored.
    QTest::newRow("one line") << QByteArray("My page\r\n") << 1 << QList<QByteArray>{"My page"};
    QTest::newRow("only a break reads empty") << QByteArray("\r\n") << 1 << QList<QByteArray>{""};
    QTest::newRow("0 bytes reads empty") << QByteArray() << 1 << QList<QByteArray>{""};
    QTest::newRow("0 bytes, two lines") << QByteArray() << 2 << QList<QByteArray>{"", ""};
    QTest::newRow("two lines") << QByteArray("index\r\nfollow\r\n") << 2
                               << QList<QByteArray>{"index", "follow"};
    QTest::newRow("second line missing")
        << QByteArray("Ann\r\n") << 2 << QList<QByteArray>{"Ann", ""};
    QTest::newRow("empty first line")
        << QByteArray("\r\nann@example.org\r\n") << 2 << QList<QByteArray>{"", "ann@example.org"};
    QTest::newRow("memo: first line only")
        << QByteArray("first\r\nsecond") << 1 << QList<QByteArray>{"first"};
    QTest::newRow("memo without break")
        << QByteArray("cats, dogs") << 1 << QList<QByteArray>{"cats, dogs"};
    // A lone LF or a lone CR also ends a line, not only CR LF.
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << 2 << QList<QByteArray>{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << 2 << QList<QByteArray>{"a", "b"};
    QTest::newRow("empty line after CR LF")
        << QByteArray("a\r\n\r\nb") << 2 << QList<QByteArray>{"a", ""};
    QTest::newRow("spaces only are a value")
        << QByteArray("   \r\n") << 1 << QList<QByteArray>{"   "};
    QTest::newRow("high bytes") << QByteArray("\xcf\xf0\xe8\r\n") << 1
                                << QList<QByteArray>{"\xcf\xf0\xe8"};
    // A first line of 10000 bytes must come back whole before the second line is read.
    QTest::newRow("first line longer than a read chunk")
        << QByteArray(10000, 'x') + "\r\nsecond\r\n"
        << 2 << QList<QByteArray>{QByteArray(10000, 'x'), "second"};
}

void TestAnswerFiles::readLines()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(QList<QByteArray>, expected);

    AnswerFiles answers(m_dir->path());
    // The content goes in through writeText, so the file holds exactly these bytes with no break
    // added.
    answers.writeText(AnswerFileName::Description, content);
    QCOMPARE(answers.readLines(AnswerFileName::Description, count), expected);
}

// Each row names a folder (relative to the temporary folder) and a file name that cannot
// be written, and the code and text the failure must carry.
void TestAnswerFiles::writeLinesErrors_data()
{
    // Each row names a folder (relative to the temporary folder), a file name that cannot be
    // written, and the code and text the failure must carry.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // A missing folder gives ENOENT, which maps to code 2.
    QTest::newRow("folder does not exist")
        << "gone" << AnswerFileName::Title << 2 << "File not found";
    QTest::newRow("path is a folder") << "."
                                      << "sub" << 5 << "File access denied";
    // A 300-character name is longer than a file name may be, giving code 3 as errnoMapping shows
    // for ENAMETOOLONG.
    QTest::newRow("name too long") << "." << QString(300, 'n') << 3 << "Invalid filename";
    // "plain" is a regular file used as a folder, which gives code 3 as for ENOTDIR.
    QTest::newRow("folder is a file")
        << "plain" << AnswerFileName::Title << 3 << "Invalid filename";
}

void TestAnswerFiles::writeLinesErrors()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(int, code);
    QFETCH(QString, text);

    // The "sub" folder and the "plain" file are made for every row, since rows refer to them as a
    // file name or as a folder.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QFile plain(m_dir->filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    // A folder of "." resolves to the temporary folder itself.
    AnswerFiles answers(QDir(m_dir->path()).filePath(folder));
    try {
        answers.writeLines(fileName, {"line"});
        QFAIL("no error");
    } catch (const InOutError &error) {
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), text);
    }
}

void TestAnswerFiles::writeTextErrors_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("cannotCreate");

    QTest::newRow("folder does not exist") << "gone" << AnswerFileName::Description << true;
    QTest::newRow("path is a folder") << "."
                                      << "sub" << true;
}

void TestAnswerFiles::writeTextErrors()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(bool, cannotCreate);

    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    AnswerFiles answers(QDir(m_dir->path()).filePath(folder));
    // The expected message carries the full path as pathOf builds it.
    const QString expected = cannotCreate ? "Cannot create file " + answers.pathOf(fileName)
                                          : QString("Stream write error");
    try {
        answers.writeText(fileName, "some text");
        QFAIL("no error");
    } catch (const InOutError &) {
        QFAIL("the memo answers report stream errors, not input/output codes");
    } catch (const Error &error) {
        QCOMPARE(error.message(), expected);
    }
}

void TestAnswerFiles::readErrors_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // A missing file and a missing folder both give code 2. Reading "sub", a folder, gives 5.
    QTest::newRow("missing file") << "." << AnswerFileName::Robots << 2 << "File not found";
    QTest::newRow("folder does not exist")
        << "gone" << AnswerFileName::Robots << 2 << "File not found";
    QTest::newRow("path is a folder") << "."
                                      << "sub" << 5 << "File access denied";
}

void TestAnswerFiles::readErrors()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(int, code);
    QFETCH(QString, text);

    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    AnswerFiles answers(QDir(m_dir->path()).filePath(folder));
    try {
        answers.readLines(fileName, 2);
        QFAIL("no error");
    } catch (const InOutError &error) {
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), text);
    }
}

void TestAnswerFiles::readWithNoHandleLeft()
{
    AnswerFiles answers(m_dir->path());
    answers.writeLines(AnswerFileName::Title, {"title"});

    // Lower the limit on open files to the number now open, so the next open is refused.
    rlimit saved;
    // The limit in force is saved so it can be restored after the read.
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor number. With that as the soft limit, any new
    // descriptor would need a number at or above it and is refused with EMFILE. For example, with
    // 0 to 5 open, dup gives 6, the limit becomes 6, and the next open fails.
    const int nextFree = ::dup(0);
    QVERIFY(nextFree >= 0);
    ::close(nextFree);
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(nextFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // If readLines throws nothing, the code stays 0 and the check below fails.
    int code = 0;
    QString text;
    try {
        answers.readLines(AnswerFileName::Title, 1);
    } catch (const InOutError &error) {
        code = error.code();
        text = error.message();
    }
    // The limit is restored before any QCOMPARE, since a failing compare returns from the test and
    // would leave later tests with the lowered limit.
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    QCOMPARE(code, 4);
    QCOMPARE(text, QString("Too many open files"));
}

// A real full disk: the line files report "Disk full", the memo files "Stream write error".
void TestAnswerFiles::fullDisk()
{
    const QString disk = m_dir->filePath("disk");
    // mountSmallDisk returns false where mounting is not allowed, and the test is then skipped
    // instead of failing.
    if (!mountSmallDisk(disk, "64k"))
        QSKIP("mounting a small tmpfs is not permitted here");
    // With the disk already full, the 8192-byte writes below cannot fit and the write reports
    // ENOSPC.
    fillDisk(disk);
    AnswerFiles answers(disk);
    int code = 0;
    QString text;
    try {
        answers.writeLines(AnswerFileName::Title, {QByteArray(8192, 't')});
    } catch (const InOutError &error) {
        code = error.code();
        text = error.message();
    }
    QString memoText;
    try {
        answers.writeText(AnswerFileName::Keywords, QByteArray(8192, 'k'));
    } catch (const Error &error) {
        memoText = error.message();
    }
    // Unmounted before the comparisons, so a failed compare cannot leave the mount behind.
    unmount(disk);
    QCOMPARE(code, 101);
    QCOMPARE(text, QString("Disk full"));
    QCOMPARE(memoText, QString("Stream write error"));
}

// Only a regular file is an answer file, and a link is never followed: another user may
// plant one in a shared folder. Nothing blocks on a pipe or reads a device without end, and
// what stands in the file's place (and behind a link) is left as it was.
void TestAnswerFiles::onlyRegularAnswerFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("operation");

    // Six kinds of entry, each tried with three operations, make 18 rows.
    for (const QString &kind : {"pipe", "device", "link to /dev/zero", "link to a pipe",
                                "planted link to a file", "dangling link"}) {
        for (const QString &operation : {"write lines", "write text", "read"})
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(operation)) << kind << operation;
    }
}

void TestAnswerFiles::onlyRegularAnswerFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, operation);

    AnswerFiles answers(m_dir->path());
    const QString answer = answers.pathOf(AnswerFileName::Title);
    // The native byte form of the path is needed for the POSIX calls below.
    const QByteArray nativeAnswer = QFile::encodeName(answer);
    const QString victim = m_dir->filePath("victim");
    // The victim file is what the planted link points at, and its bytes are checked as unchanged
    // at the end.
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("someone else's file");
    victimFile.close();
    if (kind == "pipe") {
        // A FIFO with no writer would make a plain open for reading block, which the alarm below
        // turns into a failure.
        QCOMPARE(::mkfifo(nativeAnswer.constData(), 0666), 0);
    } else if (kind == "device") {
        // mknod needs privilege, so failing here skips the row rather than failing it.
        if (::mknod(nativeAnswer.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            QSKIP("only root can make a device");
    } else if (kind == "link to /dev/zero") {
        QVERIFY(QFile::link("/dev/zero", answer));
    } else if (kind == "link to a pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath("fifo")).constData(), 0666), 0);
        // The relative target "fifo" resolves against the link's own folder, pointing at the FIFO
        // made just above.
        QVERIFY(QFile::link("fifo", answer));
    } else if (kind == "planted link to a file") {
        QVERIFY(QFile::link(victim, answer));
    } else {
        // The dangling link points at "gone", which must still not exist after the operation.
        QVERIFY(QFile::link(m_dir->filePath("gone"), answer));
    }
    struct stat before;
    // lstat does not follow links, so `before` records the pipe, device or link itself.
    QCOMPARE(::lstat(nativeAnswer.constData(), &before), 0);

    int code = 0;
    QString message;
    ::alarm(20); // a blocked open or read ends the test as a failure
    try {
        if (operation == "write lines")
            answers.writeLines(AnswerFileName::Title, {"new"});
        else if (operation == "write text")
            answers.writeText(AnswerFileName::Title, "new");
        else
            answers.readLines(AnswerFileName::Title, 1);
    } catch (const InOutError &error) {
        code = error.code();
        message = error.message();
    } catch (const Error &error) {
        message = error.message();
    }
    ::alarm(0);

    // writeText reports only a creation failure naming the path. The line operations report access
    // denied, code 5.
    if (operation == "write text") {
        QCOMPARE(message, "Cannot create file " + answer);
    } else {
        QCOMPARE(code, 5);
        QCOMPARE(message, QString("File access denied"));
    }
    struct stat after;
    QCOMPARE(::lstat(nativeAnswer.constData(), &after), 0);
    // Matching inode and mode show that the entry at the answer path was neither replaced nor had
    // its mode changed.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(fileBytes("victim"), QByteArray("someone else's file"));
    // No write followed the dangling link and created its target.
    QVERIFY(!QFile::exists(m_dir->filePath("gone")));
}

void TestAnswerFiles::readOnlyFileLeftUntouched()
{
    AnswerFiles answers(m_dir->path());
    answers.writeLines(AnswerFileName::Title, {"kept"});
    answers.writeText(AnswerFileName::Keywords, "kept");
    // Only the owner's read bit is left, so the file has no write bit for anyone.
    QVERIFY(QFile::setPermissions(answers.pathOf(AnswerFileName::Title), QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(answers.pathOf(AnswerFileName::Keywords), QFile::ReadOwner));

    // A file with no write bit is read-only for root too.
    try {
        answers.writeLines(AnswerFileName::Title, {"new"});
        QFAIL("no error");
    } catch (const InOutError &error) {
        // Code 5, access denied, for the line file.
        QCOMPARE(error.code(), 5);
    }
    // The memo write must fail too, though only as some Error.
    QVERIFY_THROWS_EXCEPTION(Error, answers.writeText(AnswerFileName::Keywords, "new"));
    QCOMPARE(fileBytes(AnswerFileName::Title), QByteArray("kept\r\n"));
    QCOMPARE(fileBytes(AnswerFileName::Keywords), QByteArray("kept"));
}

void TestAnswerFiles::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // Known codes get their own texts. Any other code, such as 32, gets "I/O error" followed by
    // the number.
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("other") << 32 << "I/O error 32";
}

void TestAnswerFiles::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    const InOutError error(code);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), text);
    // what() carries the same text as message(), as UTF-8.
    QCOMPARE(QString::fromUtf8(error.what()), text);
}

void TestAnswerFiles::errnoMapping_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // Several errno values fold into one code each. Values with no mapping keep their own number
    // as the code.
    QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
    QTest::newRow("ENOTDIR") << ENOTDIR << 3 << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
    QTest::newRow("ENFILE") << ENFILE << 4 << "Too many open files";
    QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
    QTest::newRow("EPERM") << EPERM << 5 << "File access denied";
    QTest::newRow("EROFS") << EROFS << 5 << "File access denied";
    QTest::newRow("EISDIR") << EISDIR << 5 << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
    QTest::newRow("EDQUOT") << EDQUOT << 101 << "Disk full";
    QTest::newRow("EIO keeps its number") << EIO << EIO << QString("I/O error %1").arg(EIO);
    QTest::newRow("EBUSY") << EBUSY << EBUSY << QString("I/O error %1").arg(EBUSY);
}

void TestAnswerFiles::errnoMapping()
{
    QFETCH(int, errnoValue);
    QFETCH(int, code);
    QFETCH(QString, text);

    const InOutError error = InOutError::fromErrno(errnoValue);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), text);
}

void TestAnswerFiles::storeAndLoad_data()
{
    QTest::addColumn<Answer>("which");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");

    // Each row pairs an answer with its file name and the exact bytes stored. Line answers end
    // each line with CR LF, while memos such as the description are stored as given.
    QTest::newRow("title") << Answer::Title << AnswerFileName::Title << QByteArray("Cats\r\n");
    QTest::newRow("description, whole memo")
        << Answer::Description << AnswerFileName::Description << QByteArray("first\r\nsecond");
    QTest::newRow("keywords") << Answer::Keywords << AnswerFileName::Keywords << QByteArray("a, b");
    // RobotsChoice{false, true} is stored as the two lines "noindex" and "follow".
    QTest::newRow("robots") << Answer::Robots << AnswerFileName::Robots
                            << QByteArray("noindex\r\nfollow\r\n");
    QTest::newRow("author and e-mail") << Answer::AuthorReplyTo << AnswerFileName::AuthorReplyTo
                                       << QByteArray("Ann\r\nann@example.org\r\n");
    QTest::newRow("refresh") << Answer::Refresh << AnswerFileName::Refresh << QByteArray("30\r\n");
    QTest::newRow("caching forbidden")
        << Answer::Caching << AnswerFileName::Pragma << QByteArray("no-cache\r\n");
}

// Each answer goes to its own file in its layout, and the whole value comes back from the
// files: the memos as their first line, the markers read back as what they stand for.
void TestAnswerFiles::storeAndLoad()
{
    QFETCH(Answer, which);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);

    PartialAnswers given;
    given.title = "Cats";
    given.description = "first\r\nsecond";
    given.keywords = "a, b";
    given.robots = RobotsChoice{false, true};
    given.author = "Ann";
    given.email = "ann@example.org";
    given.refresh = "30";
    given.cachingAllowed = false;
    const AnswerFiles files(m_dir->path());
    // All seven answers are stored before any row is checked, since load reads every file and
    // throws if one is missing.
    for (const Answer answer :
         {Answer::Title, Answer::Description, Answer::Keywords, Answer::Robots,
          Answer::AuthorReplyTo, Answer::Refresh, Answer::Caching})
        files.store(answer, given);
    QCOMPARE(files.fileNameOf(which), fileName);
    QCOMPARE(readFile(files.pathOf(fileName)), bytes);

    const Answers loaded = files.load();
    QCOMPARE(loaded.title, QByteArray("Cats"));
    // The description loads as its first line only, although the file holds both lines.
    QCOMPARE(loaded.description, QByteArray("first"));
    QCOMPARE(loaded.keywords, QByteArray("a, b"));
    QVERIFY(loaded.robots == (RobotsChoice{false, true}));
    QCOMPARE(loaded.author, QByteArray("Ann"));
    QCOMPARE(loaded.email, QByteArray("ann@example.org"));
    QCOMPARE(loaded.refresh, QByteArray("30"));
    QCOMPARE(loaded.cachingAllowed, false);

    // No delay and caching allowed are both kept as the marker "none", and read back so.
    given.refresh = "";
    given.cachingAllowed = true;
    files.store(Answer::Refresh, given);
    files.store(Answer::Caching, given);
    QCOMPARE(readFile(files.pathOf(AnswerFileName::Refresh)), QByteArray("none\r\n"));
    QCOMPARE(readFile(files.pathOf(AnswerFileName::Pragma)), QByteArray("none\r\n"));
    // The "none" marker reads back as an empty refresh value.
    QCOMPARE(files.load().refresh, QByteArray());
    QCOMPARE(files.load().cachingAllowed, true);
}

void TestAnswerFiles::loadStopsAtMissingFile_data()
{
    QTest::addColumn<QString>("missing");
    // One row for each of the seven answer files, so each is removed in turn.
    for (const QString &name :
         {AnswerFileName::Refresh, AnswerFileName::Keywords, AnswerFileName::AuthorReplyTo,
          AnswerFileName::Description, AnswerFileName::Robots, AnswerFileName::Pragma,
          AnswerFileName::Title})
        QTest::newRow(qPrintable(name)) << name;
}

void TestAnswerFiles::loadStopsAtMissingFile()
{
    QFETCH(QString, missing);

    const AnswerFiles files(m_dir->path());
    PartialAnswers given;
    // The chained assignment sets all five text fields to "x".
    given.title = given.description = given.keywords = given.author = given.email = "x";
    given.refresh = "30";
    given.robots = RobotsChoice();
    given.cachingAllowed = false;
    for (const Answer answer :
         {Answer::Title, Answer::Description, Answer::Keywords, Answer::Robots,
          Answer::AuthorReplyTo, Answer::Refresh, Answer::Caching})
        files.store(answer, given);
    QVERIFY(QFile::remove(files.pathOf(missing)));

    try {
        files.load();
        QFAIL("no error");
    } catch (const InOutError &error) {
        // Missing any single file makes load throw code 2 rather than return partial answers.
        QCOMPARE(error.code(), 2);
        QCOMPARE(error.message(), QString("File not found"));
    }
}

void TestAnswerFiles::deleteAllInFixedOrder()
{
    AnswerFiles answers(m_dir->path());
    // The order deleteAll must follow, compared exactly below.
    const QStringList order = {"title.tmp",  "description.tmp",    "keywords.tmp",
                               "robots.tmp", "authorreply-to.tmp", "refresh.tmp",
                               "pragma.tmp"};
    // Written in reverse, so the order of deletion cannot come from the order of creation.
    for (auto name = order.crbegin(); name != order.crend(); ++name)
        answers.writeLines(*name, {"x"});
    // "other.tmp" is not an answer file, so deleteAll must leave it.
    answers.writeLines("other.tmp", {"x"});

    // The watch is non-blocking, so the read below returns at once. IN_DELETE events queue in the
    // order the entries were removed.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(m_dir->path()).constData(), IN_DELETE) >= 0);
    answers.deleteAll();

    QStringList deleted;
    // Aligned so that casting the buffer to inotify_event below reads correctly aligned fields.
    alignas(inotify_event) char events[8192];
    // A single read suffices, since eight small events fit well within 8192 bytes.
    const ssize_t got = ::read(watch, events, sizeof events);
    // Events vary in length: a fixed header followed by `len` bytes of name. For example, a name
    // padded to len 16 advances `at` by sizeof(inotify_event) + 16.
    for (ssize_t at = 0; at < got;) {
        const auto *event = reinterpret_cast<const inotify_event *>(events + at);
        deleted << QString::fromLocal8Bit(event->name);
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    QCOMPARE(deleted, order);
    QVERIFY(QFile::exists(m_dir->filePath("other.tmp")));
}

void TestAnswerFiles::deleteAllIgnoresFailures()
{
    AnswerFiles answers(m_dir->path());
    answers.writeLines(AnswerFileName::Title, {"x"});
    answers.writeLines(AnswerFileName::Pragma, {"x"});
    // A folder in the place of a middle file cannot be deleted as a file; the rest still go.
    QVERIFY(QDir(m_dir->path()).mkpath("robots.tmp/inside"));

    // The folder in robots.tmp's place must not stop the later deletions or throw.
    answers.deleteAll();
    QVERIFY(!QFile::exists(answers.pathOf(AnswerFileName::Title)));
    QVERIFY(!QFile::exists(answers.pathOf(AnswerFileName::Pragma)));
    // The folder standing in robots.tmp's place is left in place.
    QVERIFY(QFileInfo(answers.pathOf(AnswerFileName::Robots)).isDir());
}

// With no answer files there, deleting them throws nothing and makes nothing: a missing folder
// stays missing, and a folder's other files stay.
void TestAnswerFiles::deleteAllInMissingFolder()
{
    const QString gone = m_dir->filePath("gone");
    // A folder that does not exist makes deleteAll throw nothing.
    QVERIFY_THROWS_NO_EXCEPTION(AnswerFiles(gone).deleteAll());
    QVERIFY(!QFileInfo::exists(gone));
    // deleteAll did not create the missing folder.
    QCOMPARE(entriesOf(m_dir->path()), QStringList());

    writeFile(m_dir->filePath("page.htm"), "kept");
    QVERIFY_THROWS_NO_EXCEPTION(AnswerFiles(m_dir->path()).deleteAll());
    QCOMPARE(entriesOf(m_dir->path()), QStringList{"page.htm"});
    QCOMPARE(readFile(m_dir->filePath("page.htm")), QByteArray("kept"));
}

void TestAnswerFiles::folderIsProgramDirWhenWritable()
{
    // Expects the test binary's own folder to be writable, giving that folder with a trailing
    // slash.
    QCOMPARE(AnswerFiles::defaultFolder(), QCoreApplication::applicationDirPath() + '/');
    // A writable folder given to folderFor comes back with one trailing slash added.
    QCOMPARE(AnswerFiles::folderFor(m_dir->path()), m_dir->path() + '/');
}

void TestAnswerFiles::folderFallsBackToPerUserData()
{
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The per-user folder is removed first, so the checks below show that folderFor creates it.
    QDir(perUser).removeRecursively();

    // A path that is not a folder falls back to the per-user data folder, which is created as
    // needed.
    const QString folder = AnswerFiles::folderFor(m_dir->filePath("not-a-folder"));
    QCOMPARE(folder, perUser + '/');
    QVERIFY(QFileInfo(folder).isDir());
    // Run from its install folder, even one it may write, the program keeps answers per user.
    QCOMPARE(AnswerFiles::folderFor(m_dir->path(),
                                    m_dir->path() + "/../" + QFileInfo(m_dir->path()).fileName()),
             perUser + '/');

    AnswerFiles answers(folder);
    answers.writeLines(AnswerFileName::Title, {"works"});
    QCOMPARE(answers.readLines(AnswerFileName::Title, 1), QList<QByteArray>{"works"});
    // Removes the answer files this test left in the per-user folder.
    answers.deleteAll();
}

TEST_MAIN(TestAnswerFiles, Core)
#include "tst_answerfiles.moc"
