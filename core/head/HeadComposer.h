// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "encoding/TextEncoding.h"

#include <QByteArray>
#include <QList>

namespace tovrell {

using HeadBlock = QList<QByteArray>;

// The head block for the answers, in its fixed order: <HTML>, <HEAD>, the META lines whose
// answers are present, the fixed Generator and Content-Type lines, the title and </HEAD>. The
// memos give their first line. The Content-Type line declares the page's encoding; every other
// line is Windows-1251, as the answers are.
HeadBlock composeHead(const Answers &answers,
                      const TextEncoding &encoding = TextEncoding::windows1251());

// The lines joined, each followed by CR LF: the text the preview starts from.
QByteArray joinLines(const HeadBlock &block);

} // namespace tovrell
