// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/NextAlone.h"

#include "answers/AnswerText.h"
#include "page/ShownValue.h"

namespace tovrell {

Answers answersWithNextAlone(const PageDescription &page, const Answers &lastPass)
{
    // Each answer is set field by field from a fresh Answers: the page's value where it states
    // one, else the last pass's.
    const PartialAnswers &said = page.head.answers;
    const TextEncoding &encoding = page.charset.encoding;
    // As the step shows the page's value and gives it back, in the answers' encoding.
    const auto stored = [&encoding](const std::optional<QByteArray> &value, WizardLine line,
                                    const QByteArray &last) {
        // A step the page is silent about keeps the last pass's bytes as they are, with no
        // decoding or encoding again.
        if (!value)
            return last;
        const QString shown = shownPageValue(*value, encoding, line);
        // Description and keywords are memo steps, whose line breaks become CR LF; every other
        // text step is folded onto one line.
        const bool memo = line == WizardLine::Description || line == WizardLine::Keywords;
        // Whatever encoding the page is in, the value is first decoded through shownPageValue and
        // then encoded in Windows-1251, the answers' own encoding.
        return TextEncoding::windows1251().encode(memo ? withCrLfBreaks(shown) : onOneLine(shown));
    };
    Answers answers;
    answers.title = stored(said.title, WizardLine::Title, lastPass.title);
    answers.description = stored(said.description, WizardLine::Description, lastPass.description);
    answers.keywords = stored(said.keywords, WizardLine::Keywords, lastPass.keywords);
    // Robots and caching are choices, not text, so they are taken as the page gives them, with
    // nothing decoded.
    answers.robots = said.robots.value_or(lastPass.robots);
    answers.author = stored(said.author, WizardLine::Author, lastPass.author);
    answers.email = stored(said.email, WizardLine::ReplyTo, lastPass.email);
    answers.refresh = stored(said.refresh, WizardLine::Refresh, lastPass.refresh);
    answers.cachingAllowed = said.cachingAllowed.value_or(lastPass.cachingAllowed);
    return answers;
}

} // namespace tovrell
