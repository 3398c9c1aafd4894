// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"
#include "answers/AnswerFiles.h"
#include "answers/AnswerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using tovrell::AnswerFiles;
using tovrell::AnswerFolder;

// Each test gets a new temporary directory from init as the usual answer folder, and cleanup
// removes it, so a lock file or answer file left by one test does not reach the next.
class TestAnswerFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstCopyUsesUsualFolder();
    void secondCopyInSameProcessGetsPrivateFolder();
    void privateFolderGoesWithItsFiles();
    void copyRunningInAnotherProcessKeepsFolder();
    void lockOfDeadCopyIsTakenOver();

private:
    // The folder's path with a trailing slash: the form AnswerFolder::path() is compared against,
    // and the prefix that lock and answer file names are appended to.
    QString usual() const { return m_usual->path() + QLatin1Char('/'); }
    // Starts another process that holds the usual folder's lock.
    void startOtherCopy(QProcess &other);

    // Held by pointer so that cleanup can destroy it, which removes the directory with everything
    // in it, before the next init makes another.
    std::unique_ptr<QTemporaryDir> m_usual;
};

void TestAnswerFolder::init()
{
    m_usual = std::make_unique<QTemporaryDir>();
    QVERIFY(m_usual->isValid());
}

void TestAnswerFolder::cleanup()
{
    m_usual.reset();
}

void TestAnswerFolder::startOtherCopy(QProcess &other)
{
    // LOCK_HOLDER is a macro naming the program to run; it gets the full path of the lock file in
    // the usual folder as its one argument.
    other.start(QStringLiteral(LOCK_HOLDER), {usual() + AnswerFolder::lockFileName()});
    QVERIFY(other.waitForStarted());
    // The helper prints "locked" once it holds the lock. Waiting up to ten seconds for that line
    // means the lock is held before the test builds its own AnswerFolder; without the wait the
    // test would race the helper for the lock.
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("locked"));
}

void TestAnswerFolder::firstCopyUsesUsualFolder()
{
    const AnswerFolder folder(m_usual->path());
    QCOMPARE(folder.path(), usual());
    QVERIFY(!folder.isPrivate());
    QVERIFY(QFileInfo::exists(usual() + AnswerFolder::lockFileName()));
}

void TestAnswerFolder::secondCopyInSameProcessGetsPrivateFolder()
{
    const AnswerFolder first(m_usual->path());
    // The first folder in this process already holds the usual folder's lock, so the second cannot
    // take it and is put elsewhere.
    const AnswerFolder second(m_usual->path());
    QVERIFY(second.isPrivate());
    QVERIFY(second.path() != first.path());
    QVERIFY(second.path().endsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(second.path()).isDir());
    // Only this user may enter it.
    QCOMPARE(QFileInfo(second.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());

    // Each path gets a different title, and each is read back unchanged, which shows that the two
    // folders do not share files.
    AnswerFiles(first.path()).writeLines(tovrell::AnswerFileName::Title, {"first"});
    AnswerFiles(second.path()).writeLines(tovrell::AnswerFileName::Title, {"second"});
    QCOMPARE(AnswerFiles(first.path()).readLines(tovrell::AnswerFileName::Title, 1),
             QList<QByteArray>{"first"});
    QCOMPARE(AnswerFiles(second.path()).readLines(tovrell::AnswerFileName::Title, 1),
             QList<QByteArray>{"second"});
}

// Closing removes the private folder with whatever is in it, and leaves the usual one alone;
// once the first copy has gone, the next copy takes the usual folder again.
void TestAnswerFolder::privateFolderGoesWithItsFiles()
{
    auto first = std::make_unique<AnswerFolder>(m_usual->path());
    auto second = std::make_unique<AnswerFolder>(m_usual->path());
    const QString privatePath = second->path();
    AnswerFiles(first->path()).writeLines(tovrell::AnswerFileName::Title, {"first"});
    AnswerFiles(privatePath).writeText(tovrell::AnswerFileName::Description, "second");

    // Destroying the private copy takes its directory away, together with the description written
    // into it, while the first copy's title stays.
    second.reset();
    QVERIFY(!QFileInfo::exists(privatePath));
    QVERIFY(QFileInfo::exists(usual() + tovrell::AnswerFileName::Title));

    // Once the last holder is gone the lock file is gone too, so a new AnswerFolder takes the
    // usual folder and is not private.
    first.reset();
    QVERIFY(!QFileInfo::exists(usual() + AnswerFolder::lockFileName()));
    QVERIFY(!AnswerFolder(m_usual->path()).isPrivate());
}

void TestAnswerFolder::copyRunningInAnotherProcessKeepsFolder()
{
    QProcess other;
    startOtherCopy(other);

    {
        const AnswerFolder folder(m_usual->path());
        QVERIFY(folder.isPrivate());
        // A lock held by another process puts this copy out of the usual folder altogether: its
        // private path does not lie inside it.
        QVERIFY(!folder.path().startsWith(usual()));
    }

    // Closing the helper's input is how this test ends it. After the helper exits with code 0, the
    // usual folder can be taken again.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(!AnswerFolder(m_usual->path()).isPrivate());
}

// A copy killed while it held the usual folder leaves its lock file behind; the next copy takes
// the folder over at once.
void TestAnswerFolder::lockOfDeadCopyIsTakenOver()
{
    QProcess other;
    startOtherCopy(other);
    // SIGKILL gives the helper no chance to remove its lock file, and the check that follows
    // confirms the file is still there.
    other.kill();
    QVERIFY(other.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(usual() + AnswerFolder::lockFileName()));

    // The leftover file alone does not hold the folder, because the process that held it is dead:
    // this copy takes the usual path.
    const AnswerFolder folder(m_usual->path());
    QVERIFY(!folder.isPrivate());
    QCOMPARE(folder.path(), usual());
}

TEST_MAIN(TestAnswerFolder, Core)
#include "tst_answerfolder.moc"
