// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "encoding/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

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

// How the head's lines are written: as HTML, upper case with the META tags left open, as the
// wizard has always written them; or as XML, for an XHTML page: lower case, every tag closed,
// every value escaped for XML.
enum class HeadSyntax
{
    Html,
    Xhtml,
};

// What the head is written as, for the page it goes into: its syntax, and what its Content-Type
// line declares, the page's own media type and its spelling of the charset.
struct HeadFormat
{
    HeadSyntax syntax = HeadSyntax::Html;
    QByteArray mediaType = "text/html";
    QByteArray charsetLabel; // empty: the encoding's own name
};

// One line of the head block: the wizard's markup, and the answer the line carries in it, as the
// steps show it (its characters, not yet escaped for where it stands).
struct HeadLine
{
    WizardLine kind = WizardLine::Other;
    QByteArray open;              // up to the value: `<META NAME="Keywords" CONTENT="`
    std::optional<QString> value; // nothing for a line that carries no answer
    QByteArray close;             // after it: `">`

    // The value as the line writes it: escaped wherever a browser (or, in XHTML, an XML
    // reader) would read the text otherwise, and nowhere else.
    QString writtenValue(HeadSyntax syntax) const;
    // The whole line as text.
    QString text(HeadSyntax syntax) const;
    // Adds attributes (as a page spells them) to the line's tag, in front of its end.
    void addAttributes(const QList<QByteArray> &attributes);
};

// The head block for the answers (Windows-1251 bytes, as the answer files keep them), in its
// fixed order: <HTML>, <HEAD>, the META lines whose answers are present, the fixed Generator and
// Content-Type lines, the title and </HEAD>. The memos give their first line. The Content-Type
// line declares the page's encoding, spelled as `format` says.
// `moreRobotsDirectives`: what a page's own Robots line says beyond the four choices
// ("noarchive, max-snippet:-1"), in the page's encoding, written after the chosen pair.
QList<HeadLine> composeHeadLines(const Answers &answers, const TextEncoding &encoding,
                                 const HeadFormat &format = {},
                                 const QByteArray &moreRobotsDirectives = QByteArray());

// The same lines as the head block keeps them: Windows-1251 text, a character it lacks as its
// reference.
HeadBlock composeHead(const Answers &answers,
                      const TextEncoding &encoding = TextEncoding::windows1251(),
                      const HeadFormat &format = {},
                      const QByteArray &moreRobotsDirectives = QByteArray());

// An empty title line, in the syntax's spelling.
HeadLine emptyTitleLine(HeadSyntax syntax);

} // namespace tovrell
