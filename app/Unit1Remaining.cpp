// SPDX-License-Identifier: GPL-3.0-or-later
// The row's remaining pages taken at once: the report step offers them while the pass's page is
// the row's and pages follow it, and their step answers each as a pass with Next alone would,
// after this pass's answers.
#include "PageJob.h"
#include "Unit1.h"
#include "batch/RemainingPagesStep.h"

#include <QPushButton>

namespace tovrell::gui {

void TForm1::showRemainingOffer()
{
    const qsizetype remaining = m_rowPageChosen ? m_row->remaining().size() : 0;
    m_remainingButton->setVisible(remaining > 0);
    m_remainingButton->setText(
        QStringLiteral("Применить к остальным страницам (%1)").arg(remaining));
}

void TForm1::remainingPagesClick()
{
    if (m_readJob->isRunning() || m_applyJob->isRunning())
        return;
    showStep(Step::Remaining);
    m_remaining->start(m_row->remaining(), m_answers.load());
}

// Back on the report step for the pass's own page. Once written, the remaining pages are done
// with: the row ends with this page.
void TForm1::remainingPagesLeft(bool applied)
{
    if (applied)
        m_row->takeRemaining();
    showRemainingOffer();
    showStep(Step::Report);
}

} // namespace tovrell::gui
