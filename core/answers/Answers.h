// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace tovrell {

// The robots answer: whether search engines may index the page and follow its links.
struct RobotsChoice
{
    bool index = true;
    bool follow = true;

    bool operator==(const RobotsChoice &other) const
    {
        return index == other.index && follow == other.follow;
    }
    bool operator!=(const RobotsChoice &other) const { return !(*this == other); }
};

// The seven answers of the steps, one field each. Texts are Windows-1251 bytes exactly as
// typed: nothing escaped, trimmed or re-cased (or, as the steps show them, `Text` QString).
template <template <typename> class Field, typename Text = QByteArray> struct AnswerSet
{
    Field<Text> title{};
    Field<Text> description{}; // the memo's text; the head takes its first line
    Field<Text> keywords{};    // likewise
    Field<RobotsChoice> robots{};
    Field<Text> author{};
    Field<Text> email{};
    Field<Text> refresh{}; // the delay as typed; empty for none
    Field<bool> cachingAllowed{};

    bool operator==(const AnswerSet &other) const
    {
        return title == other.title && description == other.description &&
               keywords == other.keywords && robots == other.robots && author == other.author &&
               email == other.email && refresh == other.refresh &&
               cachingAllowed == other.cachingAllowed;
    }
    bool operator!=(const AnswerSet &other) const { return !(*this == other); }
};

template <typename T> using Given = T;

// What the user answered, every answer given: what Done composes the head from.
using Answers = AnswerSet<Given>;

// Answers that may be missing: what a page says about itself (nothing where it says nothing),
// or what the steps show while a choice is still to be made.
using PartialAnswers = AnswerSet<std::optional>;

// The first `count` lines of a text, without their breaks; a line ends at CR LF, a lone LF or a
// lone CR. Lines missing because the text ends early are empty.
QList<QByteArray> firstLines(const QByteArray &text, int count);

} // namespace tovrell
