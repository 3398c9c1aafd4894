// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "encoding/TextEncoding.h"

#include <QByteArray>
#include <QList>

namespace tovrell {

using HeadBlock = QList<QByteArray>;

// The lines of the head block that stand for something a page's own element may say too.
enum class WizardLine
{
    Other, // <HTML>, <HEAD>, </HEAD>
    Refresh,
    Keywords,
    Author,
    ReplyTo,
    Generator,
    Description,
    Robots,
    Pragma,
    ContentType,
    Title,
};

// Which of the block's lines `line` is.
WizardLine wizardLineOf(const QByteArray &line);

// The place in the line where attributes of its own may be added: in front of its '>'.
qsizetype attributeInsertPoint(const QByteArray &line);

// The head block for the answers, in its fixed order: <HTML>, <HEAD>, the META lines whose
// answers are present, the fixed Generator and Content-Type lines, the title and </HEAD>. The
// memos give their first line. The Content-Type line declares the page's encoding; every other
// line is Windows-1251, as the answers are.
// `moreRobotsDirectives`: what a page's own Robots line says beyond the four choices
// ("noarchive, max-snippet:-1"), written after the chosen pair.
HeadBlock composeHead(const Answers &answers,
                      const TextEncoding &encoding = TextEncoding::windows1251(),
                      const QByteArray &moreRobotsDirectives = QByteArray());

// The lines joined, each followed by CR LF: the text the preview starts from.
QByteArray joinLines(const HeadBlock &block);

} // namespace tovrell
