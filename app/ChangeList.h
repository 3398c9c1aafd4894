// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "answers/PassAnswers.h"
#include "page/PageDescription.h"

#include <QString>

namespace tovrell::gui {

// The report step's list of what the answers change in the head `page` has now, in a few words a
// line (the head itself may be hundreds of lines long): one line an answer, those `carried` over
// from the last pass marked so, what else Apply replaces there, and a warning when a caching line
// the page keeps says the opposite of the caching answer. A new page gets everything added.
QString changeList(const tovrell::PageDescription &page, const tovrell::Answers &answers,
                   const tovrell::AnswerFlags &carried);

} // namespace tovrell::gui
