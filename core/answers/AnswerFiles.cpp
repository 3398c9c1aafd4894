// SPDX-License-Identifier: GPL-3.0-or-later
#include "answers/AnswerFiles.h"

#include "Errors.h"
#include "posix/PieceIo.h"
#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

// Only a trailing '/' is looked for: "/tmp/a" becomes "/tmp/a/", "/tmp/a/" is returned as is, and
// an empty folder stays empty rather than becoming "/".
QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

namespace {

// The literal that stands for "nothing": no refresh delay, and caching allowed.
const QByteArray NoneMarker = QByteArrayLiteral("none");
// The words written to the robots file. load() compares only against NoIndex and NoFollow, so any
// other word, an empty line included, reads back as index or follow.
const QByteArray Index = QByteArrayLiteral("index");
const QByteArray NoIndex = QByteArrayLiteral("noindex");
const QByteArray Follow = QByteArrayLiteral("follow");
const QByteArray NoFollow = QByteArrayLiteral("nofollow");
const QByteArray NoCache = QByteArrayLiteral("no-cache");

} // namespace

// The folder is normalised once here, so pathOf() can simply append a file name.
AnswerFiles::AnswerFiles(const QString &folder) : m_folder(withTrailingSeparator(folder)) {}

QString AnswerFiles::defaultFolder()
{
    // TOVRELL_INSTALL_BINDIR is a build-time define. folderFor() decides whether the running copy
    // sits in that folder.
    return folderFor(QCoreApplication::applicationDirPath(),
                     QStringLiteral(TOVRELL_INSTALL_BINDIR));
}

QString AnswerFiles::folderFor(const QString &programDir, const QString &installedProgramDir)
{
    // An installed copy shares its folder with every program on the system; root could write
    // there, but its answers belong in its own folder like any user's.
    const bool installed =
        !installedProgramDir.isEmpty() && QFileInfo(programDir).canonicalFilePath() ==
                                              QFileInfo(installedProgramDir).canonicalFilePath();
    // Example: programDir "/usr/bin" equal to installedProgramDir "/usr/bin" gives the per-user
    // folder even when the process could write to "/usr/bin". Both paths are resolved through
    // canonicalFilePath, so links and "..", which name the same folder, still match.
    if (!installed && QFileInfo(programDir).isDir() && QFileInfo(programDir).isWritable())
        return withTrailingSeparator(programDir);
    // Reached whenever the program folder is installed, missing or read-only. mkpath also returns
    // true when the folder exists already.
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(perUser);
    return withTrailingSeparator(perUser);
}

QString AnswerFiles::pathOf(const QString &fileName) const
{
    return m_folder + fileName;
}

QString AnswerFiles::fileNameOf(Answer which)
{
    switch (which) {
    case Answer::Title:
        return AnswerFileName::Title;
    case Answer::Description:
        return AnswerFileName::Description;
    case Answer::Keywords:
        return AnswerFileName::Keywords;
    case Answer::Robots:
        return AnswerFileName::Robots;
    case Answer::AuthorReplyTo:
        return AnswerFileName::AuthorReplyTo;
    case Answer::Refresh:
        return AnswerFileName::Refresh;
    case Answer::Caching:
        return AnswerFileName::Pragma;
    }
    Q_UNREACHABLE();
}

// Each case calls value() on the one optional it needs, so a missing answer throws
// std::bad_optional_access before any file is touched.
void AnswerFiles::store(Answer which, const PartialAnswers &answers) const
{
    const QString fileName = fileNameOf(which);
    switch (which) {
    case Answer::Title:
        // A one-line answer is written with a CR LF ending. Description and keywords below go
        // through writeText, because a memo may hold several lines; load() later keeps only their
        // first.
        writeLines(fileName, {answers.title.value()});
        return;
    case Answer::Description:
        writeText(fileName, answers.description.value());
        return;
    case Answer::Keywords:
        writeText(fileName, answers.keywords.value());
        return;
    case Answer::Robots: {
        const RobotsChoice robots = answers.robots.value();
        // Example: index false, follow true writes "noindex\r\nfollow\r\n".
        writeLines(fileName, {robots.index ? Index : NoIndex, robots.follow ? Follow : NoFollow});
        return;
    }
    case Answer::AuthorReplyTo:
        writeLines(fileName, {answers.author.value(), answers.email.value()});
        return;
    case Answer::Refresh: {
        const QByteArray &delay = answers.refresh.value();
        // An empty delay is stored as "none". A delay typed as the word "none" therefore also
        // reads back as empty.
        writeLines(fileName, {delay.isEmpty() ? NoneMarker : delay});
        return;
    }
    case Answer::Caching:
        writeLines(fileName, {answers.cachingAllowed.value() ? NoneMarker : NoCache});
        return;
    }
}

// The files are read in the order the head is composed in, so that the first missing one is
// the one reported.
Answers AnswerFiles::load() const
{
    Answers answers;
    // Every readLines() throws on failure, so the order of these calls decides which missing file
    // is reported.
    const QByteArray refresh = readLines(AnswerFileName::Refresh, 1)[0];
    answers.refresh = refresh == NoneMarker ? QByteArray() : refresh;
    answers.keywords = readLines(AnswerFileName::Keywords, 1)[0];
    const QList<QByteArray> author = readLines(AnswerFileName::AuthorReplyTo, 2);
    answers.author = author[0];
    answers.email = author[1];
    answers.description = readLines(AnswerFileName::Description, 1)[0];
    const QList<QByteArray> robots = readLines(AnswerFileName::Robots, 2);
    answers.robots = {robots[0] != NoIndex, robots[1] != NoFollow};
    // Caching is allowed only for the exact word "none"; an empty or short file reads as not
    // allowed.
    answers.cachingAllowed = readLines(AnswerFileName::Pragma, 1)[0] == NoneMarker;
    answers.title = readLines(AnswerFileName::Title, 1)[0];
    return answers;
}

void AnswerFiles::writeLines(const QString &fileName, const QList<QByteArray> &lines) const
{
    // The lines are joined before the single rewriteFile() call, so the file gets all of them or
    // the call fails. errno is read just after that call, when it still holds the failing step's
    // error.
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    // Another user may plant a link in a shared folder: an answer never goes through one.
    if (posix::rewriteFile(pathOf(fileName), bytes, posix::Links::Refuse) !=
        posix::RewriteStep::Done)
        throw InOutError::fromErrno(errno);
}

void AnswerFiles::writeText(const QString &fileName, const QByteArray &text) const
{
    const QString path = pathOf(fileName);
    // Unlike writeLines(), a failure here is reported by the step that failed, not by errno.
    switch (posix::rewriteFile(path, text, posix::Links::Refuse)) {
    case posix::RewriteStep::Done:
        return;
    case posix::RewriteStep::Create:
        throw Error(cannotCreateFileText(path));
    case posix::RewriteStep::Write:
    case posix::RewriteStep::Close:
        throw Error(streamWriteErrorText());
    }
}

QList<QByteArray> AnswerFiles::readLines(const QString &fileName, int count) const
{
    // fstat() gives the size the file has once it is open. That size is the limit passed to
    // readPrefix(), so an empty file reads as empty text and every requested line comes back
    // empty.
    UniqueFd fd(posix::openRegular(pathOf(fileName), O_RDONLY, posix::Links::Refuse));
    struct stat status;
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0)
        throw InOutError::fromErrno(errno);
    // Answer files are a few lines long; the file is read whole, but never past the size it
    // had when opened, so a file that keeps growing cannot keep the read going.
    QByteArray text;
    if (!readPrefix(readerAt(fd.get()), status.st_size, text))
        throw InOutError::fromErrno(errno);
    // A failing close is an error too, so a read is reported only if the descriptor was released
    // cleanly.
    if (!fd.close())
        throw InOutError::fromErrno(errno);
    return firstLines(text, count);
}

void AnswerFiles::deleteAll() const
{
    // The result of QFile::remove is not checked, so files that are already gone are simply passed
    // over. Only these seven names are removed; nothing else in the folder is touched.
    for (const QString &name :
         {AnswerFileName::Title, AnswerFileName::Description, AnswerFileName::Keywords,
          AnswerFileName::Robots, AnswerFileName::AuthorReplyTo, AnswerFileName::Refresh,
          AnswerFileName::Pragma})
        QFile::remove(pathOf(name));
}

} // namespace tovrell
