// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"

#include <QString>

namespace tovrell {

// The answers as the steps show them: each field's text, each choice made; nothing for a choice
// not made. A page's own answers in these terms are nothing where it says nothing.
using ShownAnswers = AnswerSet<std::optional, QString>;

template <typename T> using Flag = bool;
// A yes or no for each answer.
using AnswerFlags = AnswerSet<Flag>;

// Builds an answer set field by field: `combine` takes the same field of each of `sets`.
template <typename Result, typename Combine, typename... Sets>
Result combineAnswers(Combine combine, const Sets &...sets)
{
    Result result;
    result.title = combine(sets.title...);
    result.description = combine(sets.description...);
    result.keywords = combine(sets.keywords...);
    result.robots = combine(sets.robots...);
    result.author = combine(sets.author...);
    result.email = combine(sets.email...);
    result.refresh = combine(sets.refresh...);
    result.cachingAllowed = combine(sets.cachingAllowed...);
    return result;
}

// The answers a page's pass starts with: each one the page states, as it states it; each one it
// is silent about, as the last pass left it on the steps. On a first pass the steps are empty.
ShownAnswers startingAnswers(const ShownAnswers &pageSays, const ShownAnswers &lastPass);

// The answers once the page has been read again and says `pageSaysNow`: those the user has not
// changed since the steps were filled (`now` is still `filled`) start again as a pass on the page
// as it now is would start them; those the user changed stay as the user left them.
ShownAnswers refreshedAnswers(const ShownAnswers &now, const ShownAnswers &filled,
                              const ShownAnswers &pageSaysNow, const ShownAnswers &lastPass);

// The answers the steps hold from the last pass rather than from the page: the page is silent
// about them, the last pass left something on their step, and it still stands there.
AnswerFlags carriedAnswers(const ShownAnswers &now, const ShownAnswers &pageSays,
                           const ShownAnswers &lastPass);

} // namespace tovrell
