// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/DoctypeQuirks.h"

#include "markup/ByteCursor.h"

#include <algorithm>
#include <string_view>

namespace tovrell {

namespace {

// Longer than any string an identifier is compared with.
constexpr qsizetype HeldBytes = 80;

// Public identifiers that force quirks only when they match in full, ignoring ASCII case.
constexpr std::string_view QuirksPublicIds[] = {"-//W3O//DTD W3 HTML Strict 3.0//EN//",
                                                "-/W3C/DTD HTML 4.0 Transitional/EN", "HTML"};

// Public identifiers that force quirks when they begin with any of these, ignoring ASCII case.
constexpr std::string_view QuirksPublicPrefixes[] = {
    "+//Silmaril//dtd html Pro v0r11 19970101//",
    "-//AS//DTD HTML 3.0 asWedit + extensions//",
    "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
    "-//IETF//DTD HTML 2.0 Level 1//",
    "-//IETF//DTD HTML 2.0 Level 2//",
    "-//IETF//DTD HTML 2.0 Strict Level 1//",
    "-//IETF//DTD HTML 2.0 Strict Level 2//",
    "-//IETF//DTD HTML 2.0 Strict//",
    "-//IETF//DTD HTML 2.0//",
    "-//IETF//DTD HTML 2.1E//",
    "-//IETF//DTD HTML 3.0//",
    "-//IETF//DTD HTML 3.2 Final//",
    "-//IETF//DTD HTML 3.2//",
    "-//IETF//DTD HTML 3//",
    "-//IETF//DTD HTML Level 0//",
    "-//IETF//DTD HTML Level 1//",
    "-//IETF//DTD HTML Level 2//",
    "-//IETF//DTD HTML Level 3//",
    "-//IETF//DTD HTML Strict Level 0//",
    "-//IETF//DTD HTML Strict Level 1//",
    "-//IETF//DTD HTML Strict Level 2//",
    "-//IETF//DTD HTML Strict Level 3//",
    "-//IETF//DTD HTML Strict//",
    "-//IETF//DTD HTML//",
    "-//Metrius//DTD Metrius Presentational//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 2.0 Tables//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 3.0 Tables//",
    "-//Netscape Comm. Corp.//DTD HTML//",
    "-//Netscape Comm. Corp.//DTD Strict HTML//",
    "-//O'Reilly and Associates//DTD HTML 2.0//",
    "-//O'Reilly and Associates//DTD HTML Extended 1.0//",
    "-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
    "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
    "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
    "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
    "-//Spyglass//DTD HTML 2.0 Extended//",
    "-//Sun Microsystems Corp.//DTD HotJava HTML//",
    "-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
    "-//W3C//DTD HTML 3 1995-03-24//",
    "-//W3C//DTD HTML 3.2 Draft//",
    "-//W3C//DTD HTML 3.2 Final//",
    "-//W3C//DTD HTML 3.2//",
    "-//W3C//DTD HTML 3.2S Draft//",
    "-//W3C//DTD HTML 4.0 Frameset//",
    "-//W3C//DTD HTML 4.0 Transitional//",
    "-//W3C//DTD HTML Experimental 19960712//",
    "-//W3C//DTD HTML Experimental 970421//",
    "-//W3C//DTD W3 HTML//",
    "-//W3O//DTD W3 HTML 3.0//",
    "-//WebTechs//DTD Mozilla HTML 2.0//",
    "-//WebTechs//DTD Mozilla HTML//",
};

// Quirks only when no system identifier follows.
constexpr std::string_view QuirksWithoutSystemPrefixes[] = {"-//W3C//DTD HTML 4.01 Frameset//",
                                                            "-//W3C//DTD HTML 4.01 Transitional//"};

// The one system identifier that forces quirks, compared in full.
constexpr std::string_view QuirksSystemId =
    "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd";

// Also false when `bytes` is shorter than the prefix, so a short identifier is never read past its
// end.
bool startsWithIgnoringCase(const QByteArray &bytes, std::string_view prefix)
{
    return bytes.size() >= qsizetype(prefix.size()) &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, char b) { return toAsciiLower(a) == toAsciiLower(b); });
}

} // namespace

// Keeps at most HeldBytes bytes but counts every byte in `size`, so an identifier longer than what
// is held fails each full-length comparison while its first bytes still serve for prefixes.
void DoctypeQuirks::Held::append(char byte)
{
    // A NUL stands for the replacement character, which no compared string holds.
    const QByteArrayView character =
        byte == 0 ? QByteArrayView("\xEF\xBF\xBD") : QByteArrayView(&byte, 1);
    if (bytes.size() < HeldBytes)
        bytes.append(character);
    // A NUL adds three to size, the length of what stands for it.
    size += character.size();
}

// Takes the declaration's bytes one at a time: white space, a name, a keyword and up to two quoted
// identifiers; once Bogus, every later byte is ignored.
void DoctypeQuirks::feed(char byte)
{
    const bool space = isSpace(uchar(byte));
    switch (m_state) {
    case State::BeforeName:
        // The first byte that is not white space starts the name, which is kept in lower case.
        if (!space) {
            m_name.present = true;
            m_name.append(toAsciiLower(uchar(byte)));
            m_state = State::Name;
        }
        break;
    case State::Name:
        if (space)
            m_state = State::AfterName;
        else
            m_name.append(toAsciiLower(uchar(byte)));
        break;
    case State::AfterName:
        afterName(byte);
        break;
    case State::Keyword:
        keyword(byte);
        break;
    case State::AfterKeyword:
        afterKeyword(byte);
        break;
    case State::Identifier:
        // Only the quote that opened the identifier closes it, so the other kind is part of it;
        // bytes keep their case, as the comparisons ignore it.
        if (byte == m_quote)
            m_state = State::AfterIdentifier;
        else
            (m_public ? m_publicId : m_systemId).append(byte);
        break;
    case State::AfterIdentifier:
        afterIdentifier(byte);
        break;
    case State::Bogus:
        break;
    }
}

void DoctypeQuirks::afterName(char byte)
{
    // White space between the name and the keyword is skipped; the first other byte is the
    // keyword's first letter.
    if (isSpace(uchar(byte)))
        return;
    m_state = State::Keyword;
    keyword(byte);
}

// "PUBLIC" or "SYSTEM" in any case; anything else makes the declaration bogus.
void DoctypeQuirks::keyword(char byte)
{
    // Each lower-cased byte must keep the text a prefix of one keyword: "pub" goes on, while "pux"
    // or a space after "pub" turns bogus with quirks.
    m_keyword.append(toAsciiLower(uchar(byte)));
    const bool isPublic = QByteArrayView("public").startsWith(m_keyword);
    if (!isPublic && !QByteArrayView("system").startsWith(m_keyword)) {
        m_forceQuirks = true;
        m_state = State::Bogus;
    } else if (m_keyword.size() == 6) {
        m_public = isPublic;
        m_state = State::AfterKeyword;
    }
}

void DoctypeQuirks::afterKeyword(char byte)
{
    // Only a quote may follow, after optional white space; anything else forces quirks.
    if (byte == '"' || byte == '\'') {
        startIdentifier(byte);
    } else if (!isSpace(uchar(byte))) {
        m_forceQuirks = true;
        m_state = State::Bogus;
    }
}

// After a public identifier a system one may follow; after a system one, nothing may, but what
// does makes the declaration bogus without quirks.
void DoctypeQuirks::afterIdentifier(char byte)
{
    if (isSpace(uchar(byte)))
        return;
    // A second quoted string after a public identifier is the system one.
    if (m_public && (byte == '"' || byte == '\'')) {
        m_public = false;
        startIdentifier(byte);
        return;
    }
    // Any other byte turns the declaration bogus, forcing quirks only when it follows a public
    // identifier.
    m_forceQuirks = m_forceQuirks || m_public;
    m_state = State::Bogus;
}

void DoctypeQuirks::startIdentifier(char quote)
{
    (m_public ? m_publicId : m_systemId).present = true;
    m_quote = quote;
    m_state = State::Identifier;
}

// Three tests: a full match, a prefix, and two prefixes that count only when no system identifier
// was given.
bool DoctypeQuirks::publicQuirks() const
{
    const QByteArray &id = m_publicId.bytes;
    const auto equals = [&](std::string_view quirky) {
        // The full size keeps a longer identifier, such as "HTML 5", from matching "HTML" just
        // because it begins with it.
        return m_publicId.size == qsizetype(quirky.size()) && startsWithIgnoringCase(id, quirky);
    };
    const auto startsWith = [&](std::string_view prefix) {
        return startsWithIgnoringCase(id, prefix);
    };
    return std::any_of(std::begin(QuirksPublicIds), std::end(QuirksPublicIds), equals) ||
           std::any_of(std::begin(QuirksPublicPrefixes), std::end(QuirksPublicPrefixes),
                       startsWith) ||
           (!m_systemId.present && std::any_of(std::begin(QuirksWithoutSystemPrefixes),
                                               std::end(QuirksWithoutSystemPrefixes), startsWith));
}

bool DoctypeQuirks::quirks(bool endOfPage) const
{
    // A declaration cut off by the page's end, or by its '>' before a name or inside an
    // identifier, forces quirks.
    const bool cutShort = endOfPage
                              ? m_state != State::Bogus
                              : m_state == State::BeforeName || m_state == State::Keyword ||
                                    m_state == State::AfterKeyword || m_state == State::Identifier;
    if (m_forceQuirks || cutShort)
        return true;
    // A name other than "html", compared after lower-casing, forces quirks.
    if (m_name.size != 4 || m_name.bytes != "html")
        return true;
    if (m_publicId.present && publicQuirks())
        return true;
    // A system identifier forces quirks only when it is the listed one in full, in any ASCII case.
    return m_systemId.present && m_systemId.size == qsizetype(QuirksSystemId.size()) &&
           startsWithIgnoringCase(m_systemId.bytes, QuirksSystemId);
}

} // namespace tovrell
