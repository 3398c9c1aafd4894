// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerPass.h"

#include "AnswerSteps.h"

namespace tovrell::gui {

namespace {

// What a page's head says, as the steps show it.
tovrell::ShownAnswers pageSays(const tovrell::PageDescription &page)
{
    return AnswerSteps::asShown(page.head.answers, page.charset.encoding);
}

// The choices a page leaves unsaid, as a browser and a search engine take them: index and
// follow, caching allowed.
tovrell::ShownAnswers withUnsaidChoices(tovrell::ShownAnswers answers)
{
    if (!answers.robots)
        answers.robots = tovrell::RobotsChoice{};
    if (!answers.cachingAllowed)
        answers.cachingAllowed = true;
    return answers;
}

} // namespace

void AnswerPass::fill(const tovrell::PageDescription &page, bool again)
{
    const tovrell::ShownAnswers now = m_steps.shown();
    const tovrell::ShownAnswers says = pageSays(page);
    if (again) {
        m_steps.show(tovrell::refreshedAnswers(now, m_filled, says, m_lastPass), now);
    } else {
        m_lastPass = now;
        m_steps.show(tovrell::startingAnswers(says, m_lastPass), now);
    }
    m_pageSays = says;
    m_filled = m_steps.shown();
}

bool AnswerPass::saysOtherwise(const tovrell::PageDescription &page) const
{
    return pageSays(page) != m_pageSays;
}

void AnswerPass::readAgain(const tovrell::PageDescription &page)
{
    const tovrell::ShownAnswers now = m_steps.shown();
    m_pageSays = pageSays(page);
    m_steps.show(
        withUnsaidChoices(tovrell::refreshedAnswers(now, m_filled, m_pageSays, m_lastPass)), now);
    m_filled = m_steps.shown();
}

tovrell::AnswerFlags AnswerPass::carried() const
{
    return tovrell::carriedAnswers(m_steps.shown(), m_pageSays, m_lastPass);
}

} // namespace tovrell::gui
