// SPDX-License-Identifier: GPL-3.0-or-later
#include "answers/PassAnswers.h"

namespace tovrell {

namespace {

// Something the user could see on the step: a text, or a choice made.
template <typename T> bool given(const std::optional<T> &value)
{
    return value.has_value();
}

// The non-template overload is picked for text fields. An empty text counts as not given, so an
// emptied field is never reported as carried.
bool given(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

ShownAnswers startingAnswers(const ShownAnswers &pageSays, const ShownAnswers &lastPass)
{
    // A page that states a field, even as empty text, wins. Only a field left as nullopt falls
    // back to the last pass.
    return combineAnswers<ShownAnswers>(
        [](const auto &says, const auto &last) { return says ? says : last; }, pageSays,
        lastPass);
}

ShownAnswers refreshedAnswers(const ShownAnswers &now, const ShownAnswers &filled,
                              const ShownAnswers &pageSaysNow, const ShownAnswers &lastPass)
{
    return combineAnswers<ShownAnswers>(
        [](const auto &current, const auto &wasFilled, const auto &says, const auto &last) {
            // A field that differs from what the steps were filled with was edited by the user, so
            // it is kept as it is now.
            if (current != wasFilled)
                return current;
            return says ? says : last;
        },
        now, filled, pageSaysNow, lastPass);
}

AnswerFlags carriedAnswers(const ShownAnswers &now, const ShownAnswers &pageSays,
                           const ShownAnswers &lastPass)
{
    return combineAnswers<AnswerFlags>(
        [](const auto &current, const auto &says, const auto &last) {
            // Example: the page is silent on the title, the last pass left "Home", and the field
            // still reads "Home": true. After the user edits the field, it is false.
            return !says && given(last) && current == last;
        },
        now, pageSays, lastPass);
}

} // namespace tovrell
