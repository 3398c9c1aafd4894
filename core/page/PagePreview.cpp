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
    if (charset.unreadable)
        return preview;
    const TextEncoding encoding = writingEncodingOf(preview.page);
    const HeadFormat format = headFormatOf(preview.page, encoding);
    preview.draft = draftHead(
        composeHeadLines(answers, encoding, format, preview.page.head.moreRobotsDirectives),
        preview.page.head, encoding, charset.byteOrderMark, format.syntax);
    return preview;
}

PagePreview previewPage(const QString &path, PageKind kind, const Answers &answers)
{
    return draftFor(describePage(path, kind, PageExtent::Whole), answers);
}

} // namespace tovrell
