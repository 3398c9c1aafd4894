// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tovrell {

// The seven small text files in which the answer pages keep their answers between pages.
// All text is 8-bit (Windows-1251) bytes; a written line ends with CR LF.
namespace AnswerFileName {
inline const QString Title = QStringLiteral("title.tmp");
inline const QString Description = QStringLiteral("description.tmp");
inline const QString Keywords = QStringLiteral("keywords.tmp");
inline const QString Robots = QStringLiteral("robots.tmp");
inline const QString AuthorReplyTo = QStringLiteral("authorreply-to.tmp");
inline const QString Refresh = QStringLiteral("refresh.tmp");
inline const QString Pragma = QStringLiteral("pragma.tmp");
} // namespace AnswerFileName

// The answers each step stores, one file each (the author's name and e-mail share one).
enum class Answer
{
    Title,
    Description,
    Keywords,
    Robots,
    AuthorReplyTo,
    Refresh,
    Caching,
};

// The folder's path ending in '/', as the answer files' paths are built from it.
QString withTrailingSeparator(const QString &folder);

class AnswerFiles
{
public:
    // folder: where the files live, with or without a trailing separator.
    explicit AnswerFiles(const QString &folder);

    // The program's own folder when it can be written, else the per-user data folder
    // (created on demand), so an installed copy in a protected folder still works. A copy
    // run from the folder it is installed to uses the per-user data folder, even as root.
    static QString defaultFolder();

    // `programDir` when it is a folder that can be written and not `installedProgramDir`, else
    // the per-user data folder, created here.
    static QString folderFor(const QString &programDir,
                             const QString &installedProgramDir = QString());

    QString folder() const { return m_folder; }
    QString pathOf(const QString &fileName) const;

    // Writes the file of one answer from `answers`, in its layout: "none" for no refresh delay
    // and for caching allowed, the robots choice as two words. The answer must be given.
    // Throws as writeLines() and writeText() do.
    void store(Answer which, const PartialAnswers &answers) const;

    // Reads every answer from its file: the memos' first lines, the robots words, "none" as no
    // delay and as caching allowed. Throws the InOutError of the first file that cannot be read.
    Answers load() const;

    // The file that keeps an answer.
    static QString fileNameOf(Answer which);

    // Every file is reached without following a symbolic link, never blocks, and must be a
    // regular file: a link, a pipe, a device or a folder in its place is InOutError 5 ("File
    // access denied") for the line files and the reads, "Cannot create file" for the memos.

    // The file operations the answers are stored with.

    // Creates or truncates the file and writes each line followed by CR LF.
    // Throws InOutError naming the failure; a file with no write bit is refused untouched.
    void writeLines(const QString &fileName, const QList<QByteArray> &lines) const;

    // Creates or truncates the file and writes the bytes exactly, adding nothing.
    // Throws Error "Cannot create file <path>" or "Stream write error".
    void writeText(const QString &fileName, const QByteArray &text) const;

    // The first `count` lines without their line breaks; a line missing because the file
    // ends early reads as empty. Throws InOutError (a missing file is code 2).
    QList<QByteArray> readLines(const QString &fileName, int count) const;

    // Deletes the seven files in their fixed order, ignoring every failure.
    void deleteAll() const;

private:
    QString m_folder; // always ends with '/'
};

} // namespace tovrell
