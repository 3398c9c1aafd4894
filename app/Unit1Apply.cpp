// SPDX-License-Identifier: GPL-3.0-or-later
// Step 11 once Apply is pressed: the page written (or why not) and shown as it now is, the
// buttons that leaves, and Undo, which puts the page back as it was, with its metadata, until
// Finish; a page changed since Apply is left alone and the user told so.
#include "PageJob.h"
#include "Unit1.h"
#include "UserDialogs.h"
#include "controls/LongLineMemo.h"
#include "controls/StepInputGuard.h"
#include "page/ApplyHead.h"
#include "pageview/PageView.h"
#include "posix/PieceIo.h"
#include "posix/PosixFile.h"

#include <QDir>
#include <QPushButton>
#include <fcntl.h>

namespace tovrell::gui {

void TForm1::setPreviewFinished(bool finished)
{
    if (!finished) {
        m_pageView->hide();
        m_pageView->clear();
        Memo4->show();
    }
    BitBtn19->setVisible(!finished);
    BitBtn20->setVisible(!finished);
    BitBtn21->setVisible(finished);
    m_undoButton->setVisible(finished && !m_undo.records().isEmpty());
    m_undoButton->setEnabled(true);
    if (finished) {
        BitBtn21->setFocus(); // the button that had it is gone
        m_inputGuard->shown(BitBtn21);
    }
}

void TForm1::setApplying(bool applying)
{
    Memo4->setReadOnly(applying);
    BitBtn19->setEnabled(!applying);
    BitBtn20->setEnabled(!applying);
    if (!applying)
        BitBtn19->setFocus(); // it had the focus when pressed, and gave it up when disabled
}

void TForm1::applyFinished(tovrell::PageWriteResult result)
{
    setApplying(false);
    if (result.outcome == tovrell::PageWriteResult::Outcome::Changed) {
        // Another program wrote the page after Done read it: its changes are not written over.
        // Reading it again drafts the head anew, answers kept; the preview's edits give way only
        // when the user says so.
        if (m_dialogs.askYesNo(result.message() +
                               QStringLiteral("\n\nПрочитать файл заново? Ответы сохранятся, "
                                              "а правки в окне просмотра будут заменены."))) {
            showStep(Step::Working);
            draftPreview();
        }
        return;
    }
    if (!result.succeeded()) {
        m_errors.showWriteFailure(result);
        return;
    }
    if (result.written.isOpen()) {
        // The page view reads only what it shows: laying out a whole large page, or a line of
        // many megabytes, in the memo would hold the window for seconds.
        m_pageView->show(); // first, so that the page is wrapped once, to the shown width
        m_pageView->setPage(tovrell::fileOnDescriptor(std::move(result.written)),
                            m_preview.page.charset.encoding);
        Memo4->hide();
        Memo3->clear();
    }
    setPreviewFinished(true);
}

void TForm1::undoClick()
{
    if (m_applyJob->isRunning())
        return;
    m_undoButton->setEnabled(false);
    BitBtn21->setEnabled(false);
    m_applyJob->start(
        [undo = &m_undo] { return tovrell::undoApply(*undo); },
        [this](const std::vector<tovrell::PageWriteResult> &results) { undoFinished(results); });
}

void TForm1::undoFinished(const std::vector<tovrell::PageWriteResult> &results)
{
    BitBtn21->setEnabled(true);
    BitBtn21->setFocus();
    m_undoButton->setVisible(!m_undo.records().isEmpty());
    m_undoButton->setEnabled(true);
    for (const tovrell::PageWriteResult &result : results) {
        if (!result.succeeded()) {
            m_errors.showWriteFailure(result);
            continue;
        }
        // The view shows the page as it now is again.
        UniqueFd page(posix::openRegular(result.path, O_RDONLY, posix::Links::Follow));
        if (page.isOpen() && m_pageView->isVisible())
            m_pageView->setPage(tovrell::fileOnDescriptor(std::move(page)),
                                m_preview.page.charset.encoding);
        m_dialogs.showMessage(
            QStringLiteral("Запись отменена: файл %1 снова такой, каким был до записи.")
                .arg(QDir::toNativeSeparators(result.path)));
    }
}

} // namespace tovrell::gui
