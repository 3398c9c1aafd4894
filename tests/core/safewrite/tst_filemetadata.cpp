// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixtures.h"
#include "safewrite/FileMetadata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

const uid_t Nobody = 65534;

int openFile(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
}

QByteArray accessListOf(const QString &path)
{
    QByteArray list;
    return run("getfacl", {"-c", "-E", path}, &list) == 0 ? list : QByteArray("<none>");
}

} // namespace

class TestFileMetadata : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void carriesOwnerModeListAndAttributes();
    void inheritedListIsRemoved();
    void ownerThatCannotBeSetFails();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestFileMetadata::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestFileMetadata::carriesOwnerModeListAndAttributes()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString from = path("from");
    writeFile(from, "old");
    QCOMPARE(::chmod(QFile::encodeName(from).constData(), 0664), 0);
    if (run("setfacl", {"-m", "u:nobody:---", from}) != 0)
        QSKIP("access lists cannot be set here");
    if (::setxattr(QFile::encodeName(from).constData(), "user.note", "kept", 4, 0) != 0)
        QSKIP("user attributes cannot be set here");
    QCOMPARE(::chown(QFile::encodeName(from).constData(), 4321, 4322), 0);
    writeFile(path("to"), "new");

    const int fromFd = openFile(from, O_RDONLY);
    const int toFd = openFile(path("to"), O_RDWR);
    const struct stat fromStatus = statusOf(from);
    QVERIFY(carryMetadata(fromFd, fromStatus, toFd));
    ::close(fromFd);
    ::close(toFd);

    const struct stat toStatus = statusOf(path("to"));
    QCOMPARE(toStatus.st_uid, uid_t(4321));
    QCOMPARE(toStatus.st_gid, gid_t(4322));
    QCOMPARE(toStatus.st_mode, fromStatus.st_mode);
    QCOMPARE(accessListOf(path("to")), accessListOf(from));
    char value[16] = {};
    QCOMPARE(
        ::getxattr(QFile::encodeName(path("to")).constData(), "user.note", value, sizeof value),
        ssize_t(4));
    QCOMPARE(QByteArray(value), QByteArray("kept"));
}

// A folder's default list gives every new file in it a list of its own; a page that had
// none must not gain one by being rewritten.
void TestFileMetadata::inheritedListIsRemoved()
{
    QVERIFY(QDir(m_dir->path()).mkdir("shared"));
    if (run("setfacl", {"-d", "-m", "u:nobody:rwx", path("shared")}) != 0)
        QSKIP("access lists cannot be set here");
    const QString from = path("from");
    writeFile(from, "old");
    QCOMPARE(::chmod(QFile::encodeName(from).constData(), 0640), 0);
    const int toFd = openFile(path("shared/to"), O_RDWR | O_CREAT);
    QVERIFY(accessListOf(path("shared/to")).contains("user:nobody:rwx"));

    const int fromFd = openFile(from, O_RDONLY);
    QVERIFY(carryMetadata(fromFd, statusOf(from), toFd));
    ::close(fromFd);
    ::close(toFd);

    QVERIFY(!accessListOf(path("shared/to")).contains("nobody"));
    QCOMPARE(accessListOf(path("shared/to")), accessListOf(from));
    QCOMPARE(statusOf(path("shared/to")).st_mode, statusOf(from).st_mode);
}

void TestFileMetadata::ownerThatCannotBeSetFails()
{
    if (::geteuid() != 0)
        QSKIP("the test switches to another user, which needs root");
    const QString from = path("from");
    writeFile(from, "root's page");
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        const int fromFd = openFile(from, O_RDONLY);
        const int toFd = openFile(path("to"), O_RDWR | O_CREAT);
        ::_exit(fromFd >= 0 && toFd >= 0 && !carryMetadata(fromFd, statusOf(from), toFd) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        QSKIP("cannot switch to another user here");
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestFileMetadata)
#include "tst_filemetadata.moc"
