// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "page/PageDescription.h"

namespace tovrell {

// The answers a pass on `page` stores when the user presses Next on every step without typing,
// after a pass that left `lastPass` on the steps: each answer the page states as its step shows
// it (its references read, a one-line field's line breaks as spaces, a memo's as CR LF), kept
// in the answers' Windows-1251; each one it is silent about, and each choice it does not make,
// as the last pass left it.
Answers answersWithNextAlone(const PageDescription &page, const Answers &lastPass);

} // namespace tovrell
