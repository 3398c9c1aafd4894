// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "head/HeadDraft.h"
#include "page/PageDescription.h"

namespace tovrell {

// What Done shows for a page: the page as read, and the head drafted for it.
struct PagePreview
{
    PageDescription page;
    HeadDraft draft;
};

// Reads the page as far as deciding its encoding takes and drafts the head the answers make for
// it: composed in the page's encoding, with what the page keeps. A page in an encoding the
// wizard cannot read gets no draft: Done refuses it.
PagePreview previewPage(const QString &path, PageKind kind, const Answers &answers);

} // namespace tovrell
