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

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

namespace {

// The first `count` lines; a line ends at CR LF, a lone LF or a lone CR.
// Lines missing because the text ends early are empty.
QList<QByteArray> firstLines(const QByteArray &text, int count)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (lines.size() < count) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.append(text.mid(pos, end - pos));
        pos = text.mid(end, 2) == "\r\n" ? end + 2 : qMin(end + 1, text.size());
    }
    return lines;
}

} // namespace

AnswerFiles::AnswerFiles(const QString &folder) : m_folder(withTrailingSeparator(folder)) {}

QString AnswerFiles::defaultFolder()
{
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
    if (!installed && QFileInfo(programDir).isDir() && QFileInfo(programDir).isWritable())
        return withTrailingSeparator(programDir);
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(perUser);
    return withTrailingSeparator(perUser);
}

QString AnswerFiles::pathOf(const QString &fileName) const
{
    return m_folder + fileName;
}

void AnswerFiles::writeLines(const QString &fileName, const QList<QByteArray> &lines) const
{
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
    switch (posix::rewriteFile(path, text, posix::Links::Refuse)) {
    case posix::RewriteStep::Done:
        return;
    case posix::RewriteStep::Create:
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    case posix::RewriteStep::Write:
    case posix::RewriteStep::Close:
        throw Error(QStringLiteral("Stream write error"));
    }
}

QList<QByteArray> AnswerFiles::readLines(const QString &fileName, int count) const
{
    UniqueFd fd(posix::openRegular(pathOf(fileName), O_RDONLY, posix::Links::Refuse));
    struct stat status;
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0)
        throw InOutError::fromErrno(errno);
    // Answer files are a few lines long; the file is read whole, but never past the size it
    // had when opened, so a file that keeps growing cannot keep the read going.
    QByteArray text;
    if (!readPrefix(readerAt(fd.get()), status.st_size, text))
        throw InOutError::fromErrno(errno);
    if (!fd.close())
        throw InOutError::fromErrno(errno);
    return firstLines(text, count);
}

void AnswerFiles::deleteAll() const
{
    for (const QString &name :
         {AnswerFileName::Title, AnswerFileName::Description, AnswerFileName::Keywords,
          AnswerFileName::Robots, AnswerFileName::AuthorReplyTo, AnswerFileName::Refresh,
          AnswerFileName::Pragma})
        QFile::remove(pathOf(name));
}

} // namespace tovrell
