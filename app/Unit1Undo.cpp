// SPDX-License-Identifier: GPL-3.0-or-later
// Step 11's Undo: once Apply has written the page, it can be put back as it was, with its
// metadata, until Finish; a page changed since Apply is left alone and the user told so.
#include "PageJob.h"
#include "Unit1.h"
#include "UserDialogs.h"
#include "page/ApplyHead.h"
#include "pageview/PageView.h"
#include "posix/PieceIo.h"
#include "posix/PosixFile.h"

#include <QDir>
#include <QPushButton>
#include <fcntl.h>

namespace tovrell::gui {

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
