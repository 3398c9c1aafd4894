// SPDX-License-Identifier: GPL-3.0-or-later
#include "answers/AnswerFolder.h"

#include "answers/AnswerFiles.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tovrell {

namespace {

// A new folder that only this user can enter, under the per-user runtime location (or the
// per-user data location where there is none).
std::unique_ptr<QTemporaryDir> makePrivateFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tovrell-XXXXXX"));
    return folder->isValid() ? std::move(folder) : nullptr;
}

} // namespace

QString AnswerFolder::lockFileName()
{
    return QStringLiteral("tovrell-answers.lock");
}

AnswerFolder::AnswerFolder(const QString &usualFolder) : m_path(withTrailingSeparator(usualFolder))
{
    m_lock = std::make_unique<QLockFile>(m_path + lockFileName());
    // Held by a running copy, the lock never grows stale with age; a dead copy's lock is taken
    // over at once.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    m_lock.reset();
    m_private = makePrivateFolder();
    // With no private folder to be had, sharing the usual one is still better than no answers.
    if (m_private)
        m_path = withTrailingSeparator(m_private->path());
}

AnswerFolder::~AnswerFolder() = default;

} // namespace tovrell
