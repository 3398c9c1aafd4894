// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "page/HeadDraft.h"
#include "page/PageDescription.h"

namespace tovrell {

// What Done shows for a page: the page as read, and the head drafted for it.
struct PagePreview
{
    PageDescription page;
    HeadDraft draft;
};

// The head the answers make for a page already read: composed in the page's encoding, with what
// the page keeps. A page in UTF-16 or UTF-32 gets a Windows-1251 head, which Apply then refuses.
PagePreview draftFor(PageDescription page, const Answers &answers);

// Reads the page as far as deciding its encoding takes and drafts the head the answers make for
// it: composed in the page's encoding, with what the page keeps. A page in an encoding the
// wizard cannot read gets no draft: Done refuses it.
PagePreview previewPage(const QString &path, PageKind kind, const Answers &answers);

} // namespace tovrell
