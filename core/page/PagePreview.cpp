// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PagePreview.h"

#include "head/HeadComposer.h"

namespace tovrell {

PagePreview previewPage(const QString &path, PageKind kind, const Answers &answers)
{
    PagePreview preview;
    preview.page = describePage(path, kind, PageExtent::Whole);
    const PageCharset &charset = preview.page.charset;
    if (charset.unreadable)
        return preview;
    preview.draft =
        draftHead(composeHead(answers, charset.encoding, preview.page.head.moreRobotsDirectives),
                  preview.page.head, charset.encoding, charset.byteOrderMark);
    return preview;
}

} // namespace tovrell
