// SPDX-License-Identifier: GPL-3.0-or-later
#include "LeftUndoOffers.h"

#include "PageJob.h"
#include "StandardErrorHandler.h"
#include "UserDialogs.h"
#include "page/ApplyHead.h"
#include "page/PageWriteResult.h"
#include "safewrite/SafeFileWriter.h"

#include <QDir>

namespace tovrell::gui {

// Only references are kept, so the dialogs, the error handler and the job must outlive this
// object.
LeftUndoOffers::LeftUndoOffers(UserDialogs &dialogs, const StandardErrorHandler &errors,
                               PageJob &job, std::function<Step()> visibleStep,
                               std::function<void(Step)> showStep)
    : m_dialogs(dialogs), m_errors(errors), m_job(job), m_visibleStep(std::move(visibleStep)),
      m_showStep(std::move(showStep))
{
}

// One question per page: a page written several times goes back to what it was before the
// first of those writes, its copies undone newest first.
void LeftUndoOffers::offer()
{
    const QList<tovrell::LeftUndoCopy> found =
        tovrell::findLeftUndoCopies(tovrell::SafeFileWriter::defaultBackupFolder());
    QList<tovrell::LeftUndoCopy> accepted;
    QList<QString> asked;
    for (const tovrell::LeftUndoCopy &copy : found) {
        // A damaged copy is reported and skipped. It is neither offered nor released.
        if (!copy.whole) {
            tovrell::PageWriteResult damaged = tovrell::PageWriteResult::of(
                tovrell::PageWriteResult::Outcome::BackupDamaged, copy.page);
            damaged.backupPath = copy.copy;
            m_dialogs.showMessage(damaged.message());
            continue;
        }
        // Later copies of a page follow the first answer given for it. After a yes they are queued
        // to be undone too, and after a no they are released.
        if (asked.contains(copy.page)) {
            // `accepted` holds this page only if the user said yes to it.
            if (std::any_of(accepted.begin(), accepted.end(),
                            [&copy](const auto &taken) { return taken.page == copy.page; }))
                accepted.append(copy);
            else
                tovrell::releaseLeftCopy(copy);
            continue;
        }
        // Each page is asked about only once.
        asked.append(copy.page);
        const QString question =
            QStringLiteral("Мастер был закрыт, не завершив работу, после записи файла %1. Его "
                           "содержимое до записи сохранено в %2.\n\nОтменить запись и вернуть "
                           "файл таким, каким он был?")
                .arg(QDir::toNativeSeparators(copy.page), QDir::toNativeSeparators(copy.copy));
        // If the user answers no, the copy is released, and the page keeps its written content.
        if (m_dialogs.askYesNo(question))
            accepted.append(copy);
        else
            tovrell::releaseLeftCopy(copy);
    }
    // If nothing is accepted, the step on screen is left as it is.
    if (!accepted.isEmpty())
        undoNext(accepted, m_visibleStep());
}

// There is no callback to run when the undo ends. Returning to the user's step is the only thing
// that happens when the copies run out.
void LeftUndoOffers::undoNext(QList<tovrell::LeftUndoCopy> copies, Step returnTo)
{
    if (copies.isEmpty()) {
        m_showStep(returnTo);
        return;
    }
    // returnTo was taken in offer before the working step was shown, so it is the step the user
    // was on.
    m_showStep(Step::Working);
    const tovrell::LeftUndoCopy copy = copies.takeFirst();
    m_job.start([copy] { return tovrell::undoLeftApply(copy); },
                [this, copies, returnTo](const tovrell::PageWriteResult &result) {
                    // A failure stops at this copy: the copies after it are neither undone nor
                    // released.
                    if (!result.succeeded()) {
                        m_showStep(returnTo);
                        m_errors.showWriteFailure(result);
                        return;
                    }
                    // Only a copy that succeeds leads to the next one, in the order they were
                    // accepted.
                    undoNext(copies, returnTo);
                });
}

} // namespace tovrell::gui
