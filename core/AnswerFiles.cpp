/*
 * Stores and reads the wizard's small answer files, all in one folder. The constructor gives that
 * folder a trailing slash so pathOf can just append a file name. folderFor picks the program's
 * folder when it is writable and a per-user data folder otherwise. Writes end every line with CR
 * LF. Reads go through raw POSIX calls that report failures by throwing Error or InOutError.
 * firstLines accepts any line ending and pads short files with empty lines.
 */
#include "AnswerFiles.h"

#include "Errors.h"
#include "PosixFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

namespace {

QString withTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty, so paths become bare file names. "a/b" becomes "a/b/".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// The first `count` lines; a line ends at CR LF, a lone LF or a lone CR.
// Lines missing because the text ends early are empty.
QList<QByteArray> firstLines(const QByteArray &text, int count)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    // Each pass takes one line. Once `pos` reaches the end it stays there, so the missing lines
    // come out empty. For "a\r\nb" with count 3 the result is "a", "b", "". A count of 0 gives an
    // empty list.
    while (lines.size() < count) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.append(text.mid(pos, end - pos));
        // CR LF is taken as one break, so it does not yield an extra empty line. qMin keeps `pos`
        // from passing the end of the text.
        pos = text.mid(end, 2) == "\r\n" ? end + 2 : qMin(end + 1, text.size());
    }
    return lines;
}

} // namespace

AnswerFiles::AnswerFiles(const QString &folder) : m_folder(withTrailingSeparator(folder)) {}

QString AnswerFiles::defaultFolder()
{
    return folderFor(QCoreApplication::applicationDirPath());
}

QString AnswerFiles::folderFor(const QString &programDir)
{
    // The program folder is used only if it both exists as a folder and is writable. Otherwise the
    // per-user location is created and used.
    if (QFileInfo(programDir).isDir() && QFileInfo(programDir).isWritable())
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
    posix::rewriteFile(pathOf(fileName), bytes);
}

void AnswerFiles::writeText(const QString &fileName, const QByteArray &text) const
{
    const QString path = pathOf(fileName);
    // A read-only file is never opened. It and a failed open give the same "Cannot create file"
    // error, naming the path with native separators.
    const int fd = posix::isReadOnly(path) ? -1
                                           : ::open(QFile::encodeName(path).constData(),
                                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    const bool written = posix::writeFully(fd, text.constData(), text.size());
    // The descriptor is always closed before any throw. A failed write and a failed close report
    // the same error.
    if (::close(fd) != 0 || !written)
        throw Error(QStringLiteral("Stream write error"));
}

QList<QByteArray> AnswerFiles::readLines(const QString &fileName, int count) const
{
    const int fd = ::open(QFile::encodeName(pathOf(fileName)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw InOutError::fromErrno(errno);
    // Answer files are a few lines long; the whole file is read and its first lines taken.
    QByteArray text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is saved before close, because close may change it.
            const int readErrno = errno;
            ::close(fd);
            throw InOutError::fromErrno(readErrno);
        }
        if (got == 0)
            break;
        text.append(chunk, got);
    }
    if (::close(fd) != 0)
        throw InOutError::fromErrno(errno);
    return firstLines(text, count);
}

void AnswerFiles::deleteAll() const
{
    // Only these seven names are deleted. Files that do not exist are skipped without error.
    for (const QString &name :
         {AnswerFileName::Title, AnswerFileName::Description, AnswerFileName::Keywords,
          AnswerFileName::Robots, AnswerFileName::AuthorReplyTo, AnswerFileName::Refresh,
          AnswerFileName::Pragma})
        QFile::remove(pathOf(name));
}

} // namespace tovrell
