// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixtures.h"
#include "TestMain.h"
#include "safewrite/FileMetadata.h"
#include "safewrite/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;

namespace {

int openFile(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
}

QByteArray accessListOf(const QString &path)
{
    QByteArray list;
    return run("getfacl", {"-c", "-E", path}, &list) == 0 ? list : QByteArray("<none>");
}

// The kinds of metadata a page may carry that a file made in its place would not have.
enum class Metadata
{
    AccessList,       // shuts one user out of a page everybody else may read
    UserAttribute,    // an extended attribute anyone may set
    TrustedAttribute, // one only root may set or see
    NoDumpFlag,       // chattr +d
    NoAtimeFlag,      // chattr +A
    SeveralFlags,     // chattr +dAS
    Owner,            // another user and group
};

const QByteArray AttributeValue("kept\0value", 10);

const char *attributeName(Metadata kind)
{
    return kind == Metadata::UserAttribute ? "user.tovrell.note" : "trusted.tovrell.note";
}

int flagsOf(Metadata kind)
{
    switch (kind) {
    case Metadata::NoDumpFlag:
        return FS_NODUMP_FL;
    case Metadata::NoAtimeFlag:
        return FS_NOATIME_FL;
    default:
        return FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;
    }
}

// Gives the page metadata of `kind`; false where the file system or the user's rights do not
// allow it.
bool give(Metadata kind, const QString &page)
{
    const QByteArray native = QFile::encodeName(page);
    switch (kind) {
    case Metadata::AccessList:
        return ::chmod(native.constData(), 0644) == 0 &&
               run("setfacl", {"-m", "u:nobody:---", page}) == 0;
    case Metadata::UserAttribute:
    case Metadata::TrustedAttribute:
        return ::setxattr(native.constData(), attributeName(kind), AttributeValue.constData(),
                          size_t(AttributeValue.size()), 0) == 0;
    case Metadata::NoDumpFlag:
    case Metadata::NoAtimeFlag:
    case Metadata::SeveralFlags:
        return setAttribute(page, flagsOf(kind), true);
    case Metadata::Owner:
        return ::geteuid() == 0 && ::chown(native.constData(), 4321, 4322) == 0;
    }
    return false;
}

// The page's metadata of `kind`, as text that is the same exactly when the metadata is.
// The access list is read as such, since root passes every permission check.
QByteArray metadataOf(Metadata kind, const QString &page)
{
    const QByteArray native = QFile::encodeName(page);
    switch (kind) {
    case Metadata::AccessList:
        return accessListOf(page);
    case Metadata::UserAttribute:
    case Metadata::TrustedAttribute: {
        QByteArray value(64, '\0');
        const ssize_t size =
            ::getxattr(native.constData(), attributeName(kind), value.data(), size_t(value.size()));
        return size < 0 ? QByteArray("<none>") : value.left(size);
    }
    case Metadata::NoDumpFlag:
    case Metadata::NoAtimeFlag:
    case Metadata::SeveralFlags:
        return "flags " + QByteArray::number(attributeFlags(page) & flagsOf(kind), 16);
    case Metadata::Owner:
        return QByteArray::number(statusOf(page).st_uid) + ':' +
               QByteArray::number(statusOf(page).st_gid);
    }
    return QByteArray();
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
    void keptByEitherWayOfWriting_data();
    void keptByEitherWayOfWriting();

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
    const int exitCode = waitFor(child);
    if (exitCode == 2)
        QSKIP("cannot switch to another user here");
    QCOMPARE(exitCode, 0);
}

// Each kind of metadata, on a page replaced by a new file that takes it on, and on one
// written in place (it has a second hard link, which a rename would split off). `shown` is what
// the page's metadata of that kind reads as once given.
void TestFileMetadata::keptByEitherWayOfWriting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<bool>("inPlace");

    const QList<std::tuple<const char *, Metadata, QByteArray>> kinds = {
        {"access list", Metadata::AccessList, "user:nobody:---"},
        {"user attribute", Metadata::UserAttribute, AttributeValue},
        {"trusted attribute", Metadata::TrustedAttribute, AttributeValue},
        {"no dump flag (chattr +d)", Metadata::NoDumpFlag,
         "flags " + QByteArray::number(FS_NODUMP_FL, 16)},
        {"no atime flag (chattr +A)", Metadata::NoAtimeFlag,
         "flags " + QByteArray::number(FS_NOATIME_FL, 16)},
        {"no dump, no atime and synchronous flags (chattr +dAS)", Metadata::SeveralFlags,
         "flags " + QByteArray::number(FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL, 16)},
        {"owner and group", Metadata::Owner, "4321:4322"},
    };
    for (const auto &[name, kind, shown] : kinds) {
        QTest::addRow("%s, replaced by a new file", name) << int(kind) << shown << false;
        QTest::addRow("%s, written in place", name) << int(kind) << shown << true;
    }
}

void TestFileMetadata::keptByEitherWayOfWriting()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, shown);
    QFETCH(bool, inPlace);

    const QString page = path("page.htm");
    writeFile(page, "<body>x</body>");
    if (!give(Metadata(kind), page))
        QSKIP("this metadata cannot be given to a file here");
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(page).constData(),
                        QFile::encodeName(path("other.htm")).constData()),
                 0);
    const QByteArray before = metadataOf(Metadata(kind), page);
    QVERIFY(before.contains(shown));
    const struct stat status = statusOf(page);

    const WriteOutcome outcome =
        SafeFileWriter(page, path("backups")).write(bytes("<HEAD></HEAD><body>x</body>"));

    QCOMPARE(int(outcome.kind), int(WriteOutcome::Kind::Written));
    QCOMPARE(readFile(page), QByteArray("<HEAD></HEAD><body>x</body>"));
    QCOMPARE(statusOf(page).st_ino == status.st_ino, inPlace);
    QCOMPARE(metadataOf(Metadata(kind), page), before);
    QCOMPARE(statusOf(page).st_mode, status.st_mode); // for a list, its mask too
}

TEST_MAIN(TestFileMetadata, Core)
#include "tst_filemetadata.moc"
