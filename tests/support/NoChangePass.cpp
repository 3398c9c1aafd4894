// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoChangePass.h"

#include "answers/AnswerText.h"
#include "page/ApplyHead.h"
#include "page/NextAlone.h"
#include "page/PagePreview.h"

using namespace tovrell;

namespace nochange {

Answers answersOnTheSteps(const PageDescription &page)
{
    Answers firstPass;
    firstPass.cachingAllowed = true;
    return answersWithNextAlone(page, firstPass);
}

QString passWithNoChange(const QString &path)
{
    // Step 1 reads the page's head; Done reads the page again, as far as its encoding takes.
    const PageDescription chosen = describePage(path, PageKind::Existing, PageExtent::Head);
    const PagePreview preview = previewPage(path, PageKind::Existing, answersOnTheSteps(chosen));
    const PageWriteResult result =
        applyHead(preview.page, preview.draft, withCrLfBreaks(preview.draft.preview));
    return result.succeeded() ? QString() : result.message();
}

} // namespace nochange
