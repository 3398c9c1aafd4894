// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PagePreview.h"

#include "head/HeadComposer.h"
#include "page/PageFormat.h"

namespace tovrell {

PagePreview draftFor(PageDescription page, const Answers &answers)
{
    PagePreview preview;
    preview.page = std::move(page);
    const PageCharset &charset = preview.page.charset;
    // An unreadable page returns with an empty draft, and nothing is composed for it.
    if (charset.unreadable)
        return preview;
    const HeadFormat format = headFormatOf(preview.page, charset.encoding);
    // The page's further robots directives go into the composition along with the answers.
    preview.draft = draftHead(
        composeHeadLines(answers, charset.encoding, format, preview.page.head.moreRobotsDirectives),
        preview.page.head, charset.encoding, charset.byteOrderMark, format.syntax);
    return preview;
}

PagePreview previewPage(const QString &path, PageKind kind, const Answers &answers)
{
    // Reading with PageExtent::Whole decides the encoding as far as that takes, not from the head
    // alone.
    return draftFor(describePage(path, kind, PageExtent::Whole), answers);
}

} // namespace tovrell
