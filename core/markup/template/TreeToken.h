// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/MarkupToken.h"
#include "markup/template/ElementNames.h"

#include <initializer_list>

namespace tovrell::treebuilder {

// A token as the tree builder's rules name it: its kind and, for a tag, its known name.
struct TreeToken
{
    explicit TreeToken(const MarkupToken &token)
        : raw(token),
          tag(token.kind == MarkupToken::Kind::StartTag || token.kind == MarkupToken::Kind::EndTag
                  ? tagNamed(token.name)
                  : Tag::Other)
    {
    }

    bool isText() const { return raw.kind == MarkupToken::Kind::Text; }
    bool isStartTag() const { return raw.kind == MarkupToken::Kind::StartTag; }
    bool isEndTag() const { return raw.kind == MarkupToken::Kind::EndTag; }
    // Checks kind and name together, so an end tag of the same name never matches.
    bool isStart(std::initializer_list<Tag> tags) const { return isStartTag() && isOneOf(tags); }
    bool isEnd(std::initializer_list<Tag> tags) const { return isEndTag() && isOneOf(tags); }
    bool isOneOf(std::initializer_list<Tag> tags) const
    {
        for (const Tag one : tags) {
            if (one == tag)
                return true;
        }
        return false;
    }

    // A reference: the TreeToken must not outlive the MarkupToken it was made from, as both live
    // within one turn of the reading loop.
    const MarkupToken &raw;
    Tag tag;
};

} // namespace tovrell::treebuilder
