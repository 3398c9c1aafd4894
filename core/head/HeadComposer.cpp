// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/HeadComposer.h"

#include "Version.h"
#include "answers/AnswerText.h"
#include "head/ValueEscaping.h"

namespace tovrell {

namespace {

// The spellings of the wizard's markup in each syntax.
struct Spelling
{
    // The opening html tag, which stands on a line of its own.
    const char *html;
    const char *metaName;  // `<META NAME="`
    const char *metaEquiv; // `<META HTTP-EQUIV="`
    const char *content;   // `" CONTENT="`
    const char *tagEnd;    // `">`
    const char *title;     // `<TITLE>`
    const char *titleEnd;  // `</TITLE>`
    const char *head;      // `<HEAD>`
    const char *headEnd;   // `</HEAD>`
};

// Both tables are static, so the reference returned stays valid. HeadSyntax::Html gets the
// upper-case table, and any other syntax gets the XHTML one; they differ in case and in tagEnd,
// `">` against `" />`.
const Spelling &spellingOf(HeadSyntax syntax)
{
    static const Spelling html = {"<HTML>",        "<META NAME=\"", "<META HTTP-EQUIV=\"",
                                  "\" CONTENT=\"", "\">",           "<TITLE>",
                                  "</TITLE>",      "<HEAD>",        "</HEAD>"};
    static const Spelling xhtml = {"<html>",        "<meta name=\"", "<meta http-equiv=\"",
                                   "\" content=\"", "\" />",         "<title>",
                                   "</title>",      "<head>",        "</head>"};
    return syntax == HeadSyntax::Html ? html : xhtml;
}

// A memo's first line, as its characters.
QString firstLine(const QByteArray &text)
{
    // Only the memo's first line goes into the head.
    return answerCharacters(firstLines(text, 1).constFirst());
}

// Builds HeadLines with the markup split around the answer. An answer goes into value, not into
// open, so it is escaped only when the line is written.
class LineMaker
{
public:
    explicit LineMaker(HeadSyntax syntax) : m_spelling(spellingOf(syntax)) {}

    // A plain line has no value and an empty close: the whole tag is in open.
    HeadLine plain(const char *text) const { return {WizardLine::Other, text, std::nullopt, {}}; }
    // A META line that carries an answer.
    HeadLine named(WizardLine kind, const char *name, const QString &value) const
    {
        // In Html, "Author" gives open `<META NAME="Author" CONTENT="` and close `">`, with the
        // answer between them.
        return {kind, QByteArray(m_spelling.metaName) + name + m_spelling.content, value,
                m_spelling.tagEnd};
    }
    HeadLine equiv(WizardLine kind, const char *name, const QString &value) const
    {
        return {kind, QByteArray(m_spelling.metaEquiv) + name + m_spelling.content, value,
                m_spelling.tagEnd};
    }
    // A META line whose value is the wizard's own.
    HeadLine fixedNamed(WizardLine kind, const char *name, const QByteArray &value) const
    {
        // The wizard's own value goes straight into open, unescaped. value stays empty, so
        // writtenValue adds nothing.
        return {kind,
                QByteArray(m_spelling.metaName) + name + m_spelling.content + value +
                    m_spelling.tagEnd,
                std::nullopt,
                {}};
    }
    HeadLine fixedEquiv(WizardLine kind, const char *name, const QByteArray &value) const
    {
        return {kind,
                QByteArray(m_spelling.metaEquiv) + name + m_spelling.content + value +
                    m_spelling.tagEnd,
                std::nullopt,
                {}};
    }
    HeadLine title(const QString &value) const
    {
        // The title's text lies between `<TITLE>` and `</TITLE>` rather than inside an attribute.
        return {WizardLine::Title, m_spelling.title, value, m_spelling.titleEnd};
    }
    const Spelling &spelling() const { return m_spelling; }

private:
    const Spelling &m_spelling;
};

} // namespace

QString HeadLine::writtenValue(HeadSyntax syntax) const
{
    if (!value)
        return QString();
    // A title is escaped as element text, and every other answer as a quoted attribute value;
    // XHTML adds XML's escaping.
    const ValuePlace place = kind == WizardLine::Title ? ValuePlace::Text : ValuePlace::QuotedValue;
    return escapedValue(*value, place, syntax == HeadSyntax::Xhtml);
}

QString HeadLine::text(HeadSyntax syntax) const
{
    // open and close hold Latin-1 bytes, widened here around the escaped value.
    return QLatin1String(open) + writtenValue(syntax) + QLatin1String(close);
}

void HeadLine::addAttributes(const QList<QByteArray> &attributes)
{
    if (attributes.isEmpty())
        return;
    // The tag's end lies in close only for a META line that carries an answer; otherwise open
    // holds it. Close `">` gets the attributes at index 1, giving `" a="b">`. In XHTML, `" />`
    // also gives index 1 (size 4 minus 3), giving `" a="b" />`. `<HEAD>` gets them at index 5.
    QByteArray &tag = value && kind != WizardLine::Title ? close : open;
    const qsizetype end = tag.endsWith(" />") ? tag.size() - 3 : tag.lastIndexOf('>');
    tag.insert(end, ' ' + attributes.join(' '));
}

QList<HeadLine> composeHeadLines(const Answers &answers, const TextEncoding &encoding,
                                 const HeadFormat &format, const QByteArray &moreRobotsDirectives)
{
    const LineMaker make(format.syntax);
    QList<HeadLine> lines;
    lines.append(make.plain(make.spelling().html));
    lines.append(make.plain(make.spelling().head));
    if (!answers.refresh.isEmpty())
        lines.append(make.equiv(WizardLine::Refresh, "Refresh", answerCharacters(answers.refresh)));
    const QString keywords = firstLine(answers.keywords);
    if (!keywords.isEmpty())
        lines.append(make.named(WizardLine::Keywords, "Keywords", keywords));
    if (!answers.author.isEmpty())
        lines.append(make.named(WizardLine::Author, "Author", answerCharacters(answers.author)));
    if (!answers.email.isEmpty())
        lines.append(make.named(WizardLine::ReplyTo, "Reply-To", answerCharacters(answers.email)));
    lines.append(make.fixedNamed(WizardLine::Generator, "Generator", ProductTitle));
    const QString description = firstLine(answers.description);
    if (!description.isEmpty())
        lines.append(make.named(WizardLine::Description, "Description", description));
    // The two choices always give a pair such as "noindex, follow". A page's further directives
    // are decoded from its encoding and go after the pair.
    QString robots = QLatin1String(answers.robots.index ? "index" : "noindex") +
                     QLatin1String(", ") +
                     QLatin1String(answers.robots.follow ? "follow" : "nofollow");
    if (!moreRobotsDirectives.isEmpty())
        robots += QLatin1String(", ") + encoding.decode(moreRobotsDirectives);
    lines.append(make.named(WizardLine::Robots, "Robots", robots));
    if (!answers.cachingAllowed)
        lines.append(make.fixedEquiv(WizardLine::Pragma, "Pragma", "No-Cache"));
    // With charsetLabel "utf-8" and the default media type, the content reads "text/html;
    // charset=utf-8".
    const QByteArray label = format.charsetLabel.isEmpty() ? encoding.name() : format.charsetLabel;
    lines.append(make.fixedEquiv(WizardLine::ContentType, "Content-Type",
                                 format.mediaType + "; charset=" + label));
    const QString title = answerCharacters(answers.title);
    if (!title.isEmpty())
        lines.append(make.title(title));
    lines.append(make.plain(make.spelling().headEnd));
    return lines;
}

HeadBlock composeHead(const Answers &answers, const TextEncoding &encoding,
                      const HeadFormat &format, const QByteArray &moreRobotsDirectives)
{
    HeadBlock block;
    for (const HeadLine &line : composeHeadLines(answers, encoding, format, moreRobotsDirectives))
        block.append(TextEncoding::windows1251().encode(line.text(format.syntax)));
    return block;
}

HeadLine emptyTitleLine(HeadSyntax syntax)
{
    // The value is present but empty, so the line writes `<TITLE></TITLE>` in Html.
    return LineMaker(syntax).title(QString());
}

} // namespace tovrell
