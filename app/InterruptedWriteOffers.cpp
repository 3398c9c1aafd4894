// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptedWriteOffers.h"

#include "PageJob.h"
#include "StandardErrorHandler.h"
#include "UserDialogs.h"
#include "page/ApplyHead.h"
#include "page/PageWriteResult.h"
#include "safewrite/SafeFileWriter.h"

#include <QDir>
#include <cerrno>

namespace tovrell::gui {

// Only references are kept, so the dialogs, the error handler and the job must outlive this
// object.
InterruptedWriteOffers::InterruptedWriteOffers(UserDialogs &dialogs,
                                               const StandardErrorHandler &errors, PageJob &job,
                                               std::function<Step()> visibleStep,
                                               std::function<void(Step)> showStep)
    : m_dialogs(dialogs), m_errors(errors), m_job(job), m_visibleStep(std::move(visibleStep)),
      m_showStep(std::move(showStep))
{
}

void InterruptedWriteOffers::offer(const QString &page, std::function<void()> then)
{
    // Every question is asked before anything is put back.
    const QList<tovrell::InterruptedWrite> writes = accepted(page);
    // This is cleared each round, so a page put back in an earlier round is not taken as settled
    // in this one.
    m_restoredPages.clear();
    // When nothing is accepted, `then` runs at once, and the step on screen is never changed.
    if (writes.isEmpty())
        then();
    else
        restoreNext(writes, m_visibleStep(), std::move(then));
}

QList<tovrell::InterruptedWrite> InterruptedWriteOffers::accepted(const QString &page)
{
    // The page is resolved to its real path so that it can be compared with each write's page.
    // Empty stays empty, which means every page.
    const QString realPage = page.isEmpty() ? QString() : tovrell::realPathOf(page);
    const QString folder = tovrell::SafeFileWriter::defaultBackupFolder();
    // The code reported for a refused folder. Only EPERM gets the message, and only for the check
    // of every page.
    int refusedFor = 0;
    const QList<tovrell::InterruptedWrite> found =
        tovrell::findInterruptedWrites(folder, &refusedFor);
    // Backups in a folder others may write are none of the wizard's: it says so once, at start.
    if (refusedFor == EPERM && page.isEmpty())
        m_dialogs.showMessage(tovrell::sharedBackupFolderMessage(folder) +
                              QStringLiteral(" Прерванные записи в ней не проверяются."));
    QList<tovrell::InterruptedWrite> accepted;
    for (const tovrell::InterruptedWrite &write : found) {
        // For a named page, the writes of other pages are skipped without a question.
        if (!page.isEmpty() && write.page != realPage)
            continue;
        // A Damaged backup is reported as BackupDamaged, and any other state that is not Whole as
        // Unverifiable. Neither kind is offered or put back.
        if (write.state != tovrell::InterruptedWrite::Backup::Whole) {
            tovrell::PageWriteResult unusable = tovrell::PageWriteResult::of(
                write.state == tovrell::InterruptedWrite::Backup::Damaged
                    ? tovrell::PageWriteResult::Outcome::BackupDamaged
                    : tovrell::PageWriteResult::Outcome::Unverifiable,
                write.page);
            unusable.backupPath = write.backup;
            m_dialogs.showMessage(unusable.message());
            continue;
        }
        const QString question =
            QStringLiteral("Запись файла %1 была прервана, и файл мог остаться испорченным. Его "
                           "прежнее содержимое сохранено в %2.\n\nВосстановить файл из этой "
                           "копии?")
                .arg(QDir::toNativeSeparators(write.page), QDir::toNativeSeparators(write.backup));
        // If the user answers no, the write is simply left out of the list.
        if (m_dialogs.askYesNo(question))
            accepted.append(write);
    }
    return accepted;
}

// Putting a page back copies all of it: the working step stands meanwhile, and the step the
// user was on comes back once every page is whole.
void InterruptedWriteOffers::restoreNext(QList<tovrell::InterruptedWrite> writes, Step returnTo,
                                         std::function<void()> then)
{
    // The step is restored before `then` runs, so `then` sees the step the user was on.
    if (writes.isEmpty()) {
        m_showStep(returnTo);
        then();
        return;
    }
    // returnTo was taken in offer before this first call, so it is never the working step itself.
    m_showStep(Step::Working);
    const tovrell::InterruptedWrite write = writes.takeFirst();
    // The remaining writes, returnTo and `then` are captured by value, so they last until the job
    // answers. `this` must still exist at that point.
    m_job.start([write] { return tovrell::restoreInterruptedWrite(write); },
                [this, write, writes, returnTo, then](const tovrell::PageWriteResult &result) {
                    // Putting back the oldest write of a page settles the later ones: their backups
                    // are gone with it.
                    const bool settled =
                        result.outcome == tovrell::PageWriteResult::Outcome::BackupGone &&
                        m_restoredPages.contains(write.page);
                    // A failure stops the round: the writes after it are not put back, and `then`
                    // never runs.
                    if (!result.succeeded() && !settled) {
                        m_showStep(returnTo);
                        m_errors.showWriteFailure(result);
                        return;
                    }
                    // Two writes of one page show the rule: the first is put back and remembered
                    // here, and the second then reports BackupGone, which counts as settled and
                    // the round goes on.
                    m_restoredPages.insert(write.page);
                    restoreNext(writes, returnTo, then);
                });
}

} // namespace tovrell::gui
