// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Steps.h"
#include "safewrite/InterruptedWrites.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace tovrell::gui {

class PageJob;
class StandardErrorHandler;
class UserDialogs;

// Pages whose write was cut off (the program killed, the power gone): each is offered to the
// user, and those the user wants are put back from their backups, one after another on the
// worker, with the working step on screen meanwhile.
class InterruptedWriteOffers
{
public:
    // `job` puts the pages back; `visibleStep` and `showStep` reach the window's steps.
    InterruptedWriteOffers(UserDialogs &dialogs, const StandardErrorHandler &errors, PageJob &job,
                           std::function<Step()> visibleStep, std::function<void(Step)> showStep);

    // Asks about each interrupted write of `page` (of every page when empty) and puts back those
    // the user wants; then `then` runs, unless putting one back failed, which is shown.
    void offer(const QString &page, std::function<void()> then);

private:
    // The writes of `page` (of every page when empty) the user wants put back; those that cannot
    // be are said to be so.
    QList<tovrell::InterruptedWrite> accepted(const QString &page);
    void restoreNext(QList<tovrell::InterruptedWrite> writes, Step returnTo,
                     std::function<void()> then);

    UserDialogs &m_dialogs;
    const StandardErrorHandler &m_errors;
    PageJob &m_job;
    std::function<Step()> m_visibleStep;
    std::function<void(Step)> m_showStep;
    QSet<QString> m_restoredPages; // put back in this round of offers
};

} // namespace tovrell::gui
