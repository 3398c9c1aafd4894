// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"

#include <QByteArray>
#include <QList>

namespace tovrell {

class AnswerFiles;

using HeadBlock = QList<QByteArray>;

// Builds the head block from the answer files, in its fixed order: <HTML>, <HEAD>, the META
// lines whose answers are present, the fixed Generator and Content-Type lines, the title and
// </HEAD>. The Content-Type line declares the page's encoding. An answer file that cannot be
// read throws its InOutError.
HeadBlock composeHead(const AnswerFiles &answers,
                      const TextEncoding &encoding = TextEncoding::windows1251());

// The lines joined, each followed by CR LF: the text the preview starts from.
QByteArray joinLines(const HeadBlock &block);

} // namespace tovrell
