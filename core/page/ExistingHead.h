// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "head/HeadComposer.h"
#include "posix/PieceIo.h"

#include <QByteArray>
#include <QList>
#include <QMap>

namespace tovrell {

// The part of a page in front of where a browser ends its head (the part Apply replaces), read
// as a browser with scripts on reads it and sorted into what the wizard writes itself and what
// it keeps. Every kept part is the page's bytes as they stand, each in the place the preview
// shows it, so that the page keeps its shape: what stood in front of the html tag stays in front
// of <HTML>, the html and head tags keep their attributes, a <base> governs every URL after it.
// Everything else in front of the cut the wizard replaces: the title and the META tags it
// writes, the html and head tags themselves, the white space between the parts (the preview
// puts each part on a line of its own) and what a browser ignores there (a second <head>, a
// stray end tag).
struct ExistingHead
{
    // Larger than any real head (past the size limit, or of too many parts): its parts are
    // neither read nor kept; Apply replaces it whole, once Done has said so.
    bool tooLarge = false;
    // Where the head ends: the bytes of the text in front of it are the wizard's to replace.
    qint64 size = 0;
    // The head was read to where it ends, and `checksum` is that of the `size` bytes in front of
    // it: Apply writes only over a page whose text still starts with them. Not so when a read
    // failed, or when a reading that stops at the size limit met a head going on past it.
    bool readToItsEnd = false;
    quint64 checksum = 0;
    // Anything but white space stands in front of where the head ends.
    bool hasContent = false;
    // The document type declaration, comments and an XML declaration in front of the html
    // element, in their order: above <HTML>.
    QList<QByteArray> inFrontOfHtml;
    // The html element's attributes as its tags spell them (`lang="ru"`), gathered from every
    // html tag as browsers gather them (the first value of a name wins): on the <HTML> line.
    QList<QByteArray> htmlAttributes;
    // Comments in the html element in front of the head: between <HTML> and <HEAD>.
    QList<QByteArray> inFrontOfHead;
    // The head tag's attributes, as it spells them: on the <HEAD> line.
    QList<QByteArray> headAttributes;
    // The <base> elements: right after <HEAD>, in front of every line whose URL they govern.
    QList<QByteArray> bases;
    // Everything else in the head the wizard does not write itself, in the page's order: links,
    // scripts and styles with their content, every other META, noscript, template, comments.
    // In front of </HEAD>.
    QList<QByteArray> kept;
    // The first title is empty and another follows it: the empty one stays, so that the page's
    // title stays empty rather than becoming the one after it.
    bool emptyTitleFirst = false;
    // Comments in the html element after the head: behind </HEAD>.
    QList<QByteArray> afterHead;
    // A script or template the page leaves open at its end: it would take in whatever followed
    // it, so it comes last, after everything else, where a browser still puts it into the head.
    // (Another part left open is closed as the page's end closed it, and stays in its place.)
    QList<QByteArray> openAtEnd;
    // What it says for each of the wizard's answers, as its bytes stand (a CONTENT value with
    // its "&quot;" read back as '"', as the wizard writes it; one written over several lines
    // read as one, since a line break in a value is white space to a browser): nothing where
    // the page says nothing. The first element of a kind gives the answer; a second one is
    // kept, so that it shows in the preview. A head the wizard wrote without a Pragma line says
    // caching is allowed.
    PartialAnswers answers;
    // The attributes of an element whose answer was taken that the wizard does not write itself
    // (`lang="en"`, `id=d`, `property=...`), as spelled: carried onto the wizard's line.
    QMap<WizardLine, QList<QByteArray>> carriedAttributes;
    // What the page's Robots line says beyond the four choices ("noarchive, max-snippet:-1"):
    // written after the chosen pair.
    QByteArray moreRobotsDirectives;
    // What a kept Cache-Control or Expires line says of caching, where one says anything.
    std::optional<bool> cacheLinesAllowCaching;
    // What the page's own declarations say, as it spells them: the media type of its
    // Content-Type META ("application/xhtml+xml"), the charset its META names ("ISO-8859-1"),
    // and the encoding its XML declaration names; the head the wizard writes keeps them.
    std::optional<QByteArray> mediaType;
    std::optional<QByteArray> charsetLabel;
    std::optional<QByteArray> xmlEncodingLabel;
    // The page says it is XHTML: it starts with an XML declaration, its html tag carries the
    // XHTML namespace, or it declares the media type application/xhtml+xml.
    bool saysXhtml = false;
    // What the wizard replaces beyond the answers, for the report step to name: the page's own
    // Generator (another program's name), and the parts a browser ignores there, which go.
    std::optional<QByteArray> otherGenerator;
    int droppedParts = 0;
    // The encoding the first META of the head that declares one names, as a browser's tree
    // builder meets it (encodingDeclaredInHead): it counts when the page's first 1024 bytes
    // declare none.
    std::optional<QByteArray> declaredEncoding;
};

// The part in front of the head's end is larger than this: it is no head.
inline constexpr qint64 MaxHeadSize = 4 * 1024 * 1024;

// What the user is told of a page whose head is over MaxHeadSize: Apply replaces it whole.
QString headTooLargeMessage();

// How far past the size limit a reading that stops there looks, for the tag that ends a head
// close to the limit.
inline constexpr qint64 HeadLookAhead = 64 * 1024;

// How far a head is read.
enum class HeadReading
{
    // No further than the size limit and the look-ahead: step 1 shows a page's answers at once,
    // however large the page, and a head that goes on past the limit is too large, wherever it
    // ends.
    UpToTheLimit,
    // To where the head ends, however far that is: what Done shows and Apply replaces.
    ToItsEnd,
};

// Reads the page's head part from `read` (its text, after any byte order mark), keeping its parts
// while they end within `limit` bytes. A read that fails gives an empty head, not read to its end:
// Apply then writes nothing.
ExistingHead readExistingHead(const ReadAt &read, HeadReading reading = HeadReading::ToItsEnd,
                              qint64 limit = MaxHeadSize);

} // namespace tovrell
