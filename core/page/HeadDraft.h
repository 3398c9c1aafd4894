// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"
#include "head/HeadComposer.h"
#include "page/ExistingHead.h"

#include <QList>
#include <QString>

namespace tovrell {

// A part of the preview that is the page's own text: shown as text, written as its bytes.
struct KeptText
{
    QByteArray bytes;
    QString shown; // as the preview shows it: line breaks CR LF, a NUL as U+2400
};

// What Done puts on screen for a page, and what Apply needs to write it.
struct HeadDraft
{
    HeadBlock block;      // the composed head alone: what the hidden working buffer keeps
    QString preview;      // what the preview shows, each line followed by CR LF
    QList<KeptText> kept; // the page's own parts of the preview, in order
};

// The preview for a page: the composed head's lines with every part the page keeps where a
// browser reads it from (ExistingHead), each starting a line of its own, its line breaks CR LF.
// An answer still as the page gives it (the steps show the same characters) is written as the
// page spells it, references and all, so that a pass with no change gives the page's own bytes.
// Browsers read a charset declaration only in a page's first 1024 bytes: when the Content-Type
// line would end past them, it moves up to right after <HEAD>, in the preview and in the block.
HeadDraft draftHead(QList<HeadLine> lines, const ExistingHead &existing,
                    const TextEncoding &encoding, bool byteOrderMark, HeadSyntax syntax);

// The preview's text as the page's bytes. A kept part the preview still shows as it was
// shown goes out as the page's own bytes, never encoded again; everything else, the user's
// edits included, is encoded in the page's encoding.
QByteArray encodePreview(const QString &preview, const TextEncoding &encoding,
                         const QList<KeptText> &kept);

} // namespace tovrell
