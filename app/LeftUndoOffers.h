// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Steps.h"
#include "safewrite/LeftUndoCopies.h"

#include <QList>
#include <functional>

namespace tovrell::gui {

class PageJob;
class StandardErrorHandler;
class UserDialogs;

// Copies kept for Undo that a copy of the program left when it ended before Finish (killed, or
// the machine stopped): at start each page is offered back as it was before that Apply, and
// put back on the worker, newest write first, when the user wants it; a copy the user declines
// is let go.
class LeftUndoOffers
{
public:
    // `job` puts the pages back; `visibleStep` and `showStep` reach the window's steps.
    LeftUndoOffers(UserDialogs &dialogs, const StandardErrorHandler &errors, PageJob &job,
                   std::function<Step()> visibleStep, std::function<void(Step)> showStep);

    void offer();

private:
    void undoNext(QList<tovrell::LeftUndoCopy> copies, Step returnTo);

    UserDialogs &m_dialogs;
    const StandardErrorHandler &m_errors;
    PageJob &m_job;
    std::function<Step()> m_visibleStep;
    std::function<void(Step)> m_showStep;
};

} // namespace tovrell::gui
