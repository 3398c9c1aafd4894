// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "page/PageDescription.h"

#include <QString>

// The pass of a user who chooses a page and presses Next on every step without typing: each
// step shows what the page says, Done drafts the head from that and Apply writes the preview
// as its memo gives the text back. The window's fields and memo are modelled here, in the
// core's terms, by what they do to a text's line breaks.
namespace nochange {

// What the steps give back when the user types nothing: the page's own texts (shown in the
// page's encoding with their character references read, a one-line field's breaks as spaces,
// kept by the steps in Windows-1251), an
// empty text where the page says nothing, index and follow unless the page chooses, caching
// allowed unless it forbids it.
tovrell::Answers answersOnTheSteps(const tovrell::PageDescription &page);

// Runs the pass on the page at `path`, writing it. The failure's text, or an empty string when
// the page was written.
QString passWithNoChange(const QString &path);

} // namespace nochange
