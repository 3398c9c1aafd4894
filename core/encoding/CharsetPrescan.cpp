// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/CharsetPrescan.h"

#include "encoding/EncodingLabels.h"
#include "markup/ByteCursor.h"

#include <QSet>

namespace tovrell {

namespace {

// The value peek() gives once the bytes run out; every loop below checks for it so that a tag cut
// off by the 1024-byte limit ends the scan.
constexpr int End = ByteCursor::End;

// What one call of getAttribute ended on: an attribute read, the tag's closing '>' with no
// attribute left, or the end of the bytes.
enum class Got
{
    // The cursor stands on the first byte not yet read, which may be the tag's '>' for the next
    // call to find.
    Attribute,
    NoMore, // the tag ends here, at its '>'
    // The tag was cut off; every caller gives up on the whole prescan when it sees this.
    PageEnd,
};

// The standard's "get an attribute": names and values come out in lower case.
Got getAttribute(ByteCursor &in, QByteArray &name, QByteArray &value)
{
    // Both are cleared first, so an attribute without a value never keeps the value of the one
    // before it.
    name.clear();
    value.clear();
    int byte;
    // Leading '/' is skipped like white space, so "<meta/charset=koi8-r>" still yields the
    // attribute charset.
    while (isSpace(byte = in.peek()) || byte == '/')
        in.advance();
    if (byte == End)
        return Got::PageEnd;
    if (byte == '>')
        return Got::NoMore;
    // An '=' only ends a name that already has a byte, so "=x" is read as a name "=x" with no
    // value.
    for (;; in.advance()) {
        byte = in.peek();
        if (byte == End)
            return Got::PageEnd;
        if (byte == '=' && !name.isEmpty()) {
            in.advance();
            break;
        }
        // When the next byte after white space is not '=', the attribute has no value and the
        // cursor stays on that byte: "charset koi8-r" gives charset with an empty value, then
        // koi8-r as a name.
        if (isSpace(byte)) {
            while (isSpace(byte = in.peek()))
                in.advance();
            if (byte == End)
                return Got::PageEnd;
            if (byte != '=')
                return Got::Attribute;
            in.advance();
            break;
        }
        // Neither byte is consumed: a '>' is found by the next call as NoMore, and a '/' is
        // skipped by it.
        if (byte == '/' || byte == '>')
            return Got::Attribute;
        name.append(toAsciiLower(byte));
    }
    while (isSpace(byte = in.peek()))
        in.advance();
    if (byte == End)
        return Got::PageEnd;
    // A quoted value runs to the same quote, which is consumed; the other quote and '>' belong to
    // the value, so 'a>b' gives "a>b".
    if (byte == '"' || byte == '\'') {
        const int quote = byte;
        for (;;) {
            in.advance();
            byte = in.peek();
            if (byte == End)
                return Got::PageEnd;
            if (byte == quote) {
                in.advance();
                return Got::Attribute;
            }
            value.append(toAsciiLower(byte));
        }
    }
    // "name=>" gives an empty value and leaves the '>' for the next call.
    if (byte == '>')
        return Got::Attribute;
    // An unquoted value runs to white space or '>', and a '/' stays in it: charset=utf-8/ gives
    // "utf-8/".
    value.append(toAsciiLower(byte));
    for (in.advance();; in.advance()) {
        byte = in.peek();
        if (byte == End)
            return Got::PageEnd;
        if (isSpace(byte) || byte == '>')
            return Got::Attribute;
        value.append(toAsciiLower(byte));
    }
}

// What a META tag says, after its name; the cursor ends at the tag's '>'.
enum class MetaOutcome
{
    Declares,
    DeclaresNothing,
    PageEnd,
};

// needPragma stays empty until an attribute supplies a known charset; then it records whether that
// came from content (true, needing http-equiv) or from charset (false).
MetaOutcome readMeta(ByteCursor &in, QByteArray &encoding)
{
    QSet<QByteArray> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    bool charsetSet = false;           // the standard's charset is no longer null
    std::optional<QByteArray> charset; // nothing: the label was not known
    QByteArray name, value;
    for (;;) {
        const Got got = getAttribute(in, name, value);
        if (got == Got::PageEnd)
            return MetaOutcome::PageEnd;
        if (got == Got::NoMore)
            break;
        // Only the first value of a name counts: charset=koi8-r followed by charset=utf-8 declares
        // koi8-r.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        if (name == "http-equiv") {
            if (value == "content-type")
                gotPragma = true;
        } else if (name == "content") {
            // A content that names no known encoding changes nothing, and one after a charset
            // attribute is ignored.
            const std::optional<QByteArray> named = encodingFromMetaContent(value);
            if (named && !charsetSet) {
                charset = named;
                charsetSet = true;
                needPragma = true;
            }
        } else if (name == "charset") {
            // An unknown label still sets charsetSet with no charset, so a later content is
            // ignored and the tag declares nothing.
            charset = encodingNameForLabel(value);
            charsetSet = true;
            needPragma = false;
        }
    }
    // For example, content="text/html; charset=koi8-r" without http-equiv="content-type" declares
    // nothing.
    if (!needPragma || (*needPragma && !gotPragma) || !charset)
        return MetaOutcome::DeclaresNothing;
    encoding = *charset;
    return MetaOutcome::Declares;
}

// Steps over a comment that starts here ("<!--"): to the first '>' that follows two '-', which
// may be the comment's own opening ones ("<!-->").
bool skipComment(ByteCursor &in)
{
    // Starting both remembered bytes as '-' lets the opening dashes count, so "<!-->" and "<!--->"
    // both end at their first '>'. On success the cursor is left on that '>'.
    in.advance(4);
    int before = '-', last = '-';
    for (int byte; (byte = in.peek()) != End; in.advance()) {
        if (byte == '>' && before == '-' && last == '-')
            return true;
        before = last;
        last = byte;
    }
    return false;
}

// Steps over the attributes of a tag; the cursor ends at its '>'.
bool skipAttributes(ByteCursor &in)
{
    // True when the tag ends at its '>'; false when the bytes run out first.
    QByteArray name, value;
    for (;;) {
        const Got got = getAttribute(in, name, value);
        if (got != Got::Attribute)
            return got == Got::NoMore;
    }
}

} // namespace

std::optional<QByteArray> prescanForEncoding(const ReadAt &read)
{
    const ReadAt start = readerUpTo(read, PrescanSize);
    ByteCursor in(start);
    // Each branch leaves the cursor on a '>' that the loop's advance steps past. A '<' that
    // matches no branch, as in "< 3", is stepped over alone.
    for (; in.skipTo("<"); in.advance()) {
        if (in.lookingAt("<!--")) {
            if (!skipComment(in))
                return std::nullopt;
        } else if (in.lookingAt("<meta") && (isSpace(in.peek(5)) || in.peek(5) == '/')) {
            in.advance(5);
            QByteArray encoding;
            // A META that declares nothing lets the scan go on; a cut-off META ends it.
            switch (readMeta(in, encoding)) {
            case MetaOutcome::Declares:
                return encoding;
            case MetaOutcome::PageEnd:
                return std::nullopt;
            case MetaOutcome::DeclaresNothing:
                break;
            }
        } else if (isAsciiLetter(in.peek(1)) || (in.peek(1) == '/' && isAsciiLetter(in.peek(2)))) {
            for (int byte; (byte = in.peek()) != '>' && !isSpace(byte); in.advance()) {
                if (byte == End)
                    return std::nullopt;
            }
            if (!skipAttributes(in))
                return std::nullopt;
        } else if (in.peek(1) == '!' || in.peek(1) == '/' || in.peek(1) == '?') {
            if (!in.skipTo(">"))
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// "charset" is matched in any letter case and anywhere, even inside a longer word. "text/html;
// charset=utf-8" matches at 11, finds '=' at 18, and passes "utf-8".
std::optional<QByteArray> encodingFromMetaContent(QByteArrayView content)
{
    const qsizetype size = content.size();
    const auto charsetAt = [&](qsizetype at) {
        return at + 7 <= size &&
               content.sliced(at, 7).compare(QByteArrayView("charset"), Qt::CaseInsensitive) == 0;
    };
    for (qsizetype position = 0; position < size; ++position) {
        if (!charsetAt(position))
            continue;
        qsizetype at = position + 7;
        while (at < size && isSpace(uchar(content[at])))
            ++at;
        // Setting position to at - 1 resumes the search at the first byte after the spaces, so
        // "charset charset=koi8-r" still finds koi8-r.
        if (at == size || content[at] != '=') {
            position = at - 1; // the search goes on from the byte after the spaces
            continue;
        }
        ++at;
        while (at < size && isSpace(uchar(content[at])))
            ++at;
        // "charset=" at the very end gives nothing, and no later match is tried.
        if (at == size)
            return std::nullopt;
        const char first = content[at];
        if (first == '"' || first == '\'') {
            // An unmatched quote gives nothing; the text between the quotes is passed on as it
            // stands.
            const qsizetype close = content.indexOf(first, at + 1);
            if (close < 0)
                return std::nullopt;
            return encodingNameForLabel(content.sliced(at + 1, close - at - 1));
        }
        // An unquoted value ends at white space or ';'.
        qsizetype end = at;
        while (end < size && !isSpace(uchar(content[end])) && content[end] != ';')
            ++end;
        return encodingNameForLabel(content.sliced(at, end - at));
    }
    return std::nullopt;
}

} // namespace tovrell
