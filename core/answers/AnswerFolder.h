// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class QLockFile;
class QTemporaryDir;

namespace tovrell {

// The folder in which this copy of the program keeps its answer files. The first copy takes
// the usual folder and holds a lock file there while it runs; a copy that finds the lock held
// by another running copy keeps its answers in a private folder of its own under the per-user
// runtime location, so the two never read or delete each other's answers. A lock left by a
// copy that is no longer running is taken over.
class AnswerFolder
{
public:
    explicit AnswerFolder(const QString &usualFolder);
    // Releases the lock, or removes the private folder with whatever is left in it.
    ~AnswerFolder();

    AnswerFolder(const AnswerFolder &) = delete;
    AnswerFolder &operator=(const AnswerFolder &) = delete;

    // The folder to use, with a trailing separator.
    QString path() const { return m_path; }
    bool isPrivate() const { return m_private != nullptr; }

    // The lock file's name in the usual folder.
    static QString lockFileName();

private:
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTemporaryDir> m_private;
    QString m_path;
};

} // namespace tovrell
