// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoChangePass.h"

#include "page/ApplyHead.h"
#include "page/PagePreview.h"

using namespace tovrell;

namespace nochange {

Answers answersOnTheSteps(const PageDescription &page)
{
    const PartialAnswers &said = page.head.answers;
    const auto text = [&page](const std::optional<QByteArray> &bytes) {
        return bytes ? TextEncoding::windows1251().encode(page.charset.encoding.decode(*bytes))
                     : QByteArray();
    };
    Answers answers;
    answers.title = text(said.title);
    answers.description = text(said.description);
    answers.keywords = text(said.keywords);
    answers.robots = said.robots.value_or(RobotsChoice{});
    answers.author = text(said.author);
    answers.email = text(said.email);
    answers.refresh = text(said.refresh);
    answers.cachingAllowed = said.cachingAllowed.value_or(true);
    return answers;
}

QString passWithNoChange(const QString &path)
{
    // Step 1 reads the page's head; Done reads the page again, as far as its encoding takes.
    const PageDescription chosen = describePage(path, PageKind::Existing, PageExtent::Head);
    const PagePreview preview = previewPage(path, PageKind::Existing, answersOnTheSteps(chosen));
    const PageWriteResult result = applyHead(preview.page, preview.draft, preview.draft.preview);
    return result.succeeded() ? QString() : result.message();
}

} // namespace nochange
