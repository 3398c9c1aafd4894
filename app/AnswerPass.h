// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/PassAnswers.h"
#include "page/PageDescription.h"

namespace tovrell::gui {

class AnswerSteps;

// Steps 2 to 8 filled for the chosen page, one pass after another: besides what the steps show,
// the answers as the last pass left them, what the page says, and as the steps were filled for
// it, before the user changed anything.
class AnswerPass
{
public:
    explicit AnswerPass(AnswerSteps &steps) : m_steps(steps) {}

    // The steps take `page`'s answers: each one it states, and for each one it is silent about
    // the last pass's. `again`: the page is the one this pass is on, read again after a change,
    // so that what the user changed since stays.
    void fill(const tovrell::PageDescription &page, bool again);
    // True when `page` says other answers than the steps were filled from.
    bool saysOtherwise(const tovrell::PageDescription &page) const;
    // The answers the user has not changed since the steps were filled come from `page` as it
    // now is; the ones the user changed stay. A choice the page no longer makes, and the last
    // pass did not make either, is taken as the page now means it.
    void readAgain(const tovrell::PageDescription &page);
    // The answers the steps hold from the last pass rather than from the page.
    tovrell::AnswerFlags carried() const;

private:
    AnswerSteps &m_steps;
    tovrell::ShownAnswers m_lastPass;
    tovrell::ShownAnswers m_pageSays;
    tovrell::ShownAnswers m_filled;
};

} // namespace tovrell::gui
