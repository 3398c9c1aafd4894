// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace tovrell {

// Whether a document type declaration puts the page into quirks mode, read as the standard's
// DOCTYPE states read it: fed the bytes after `<!DOCTYPE` up to (not with) its `>`, one at a
// time, so that a declaration of any size takes little memory. Limited-quirks mode counts as no
// quirks: the tree builder treats the two alike.
class DoctypeQuirks
{
public:
    void feed(char byte);
    // At the declaration's '>', or at the page's end when `endOfPage`.
    bool quirks(bool endOfPage) const;

private:
    enum class State
    {
        BeforeName,
        Name,
        AfterName,
        Keyword, // the letters after the name: "public" or "system"
        AfterKeyword,
        Identifier, // quoted
        AfterIdentifier,
        Bogus,
    };
    // The first bytes of a name or identifier: enough to compare it with every string the
    // standard names, and its length.
    struct Held
    {
        QByteArray bytes;
        qsizetype size = 0;
        bool present = false;

        void append(char byte);
    };

    void afterName(char byte);
    void afterKeyword(char byte);
    void afterIdentifier(char byte);
    void startIdentifier(char quote);
    void keyword(char byte);
    bool publicQuirks() const;

    State m_state = State::BeforeName;
    bool m_forceQuirks = false;
    bool m_public = false; // the keyword read, or the identifier being read, is the public one
    char m_quote = 0;
    QByteArray m_keyword;
    Held m_name;
    Held m_publicId;
    Held m_systemId;
};

} // namespace tovrell
