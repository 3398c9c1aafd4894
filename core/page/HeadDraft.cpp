// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/HeadDraft.h"

#include "page/ShownValue.h"

#include <algorithm>

namespace tovrell {

namespace {

constexpr qint64 CharsetScanLength = 1024;

// The page's bytes as the preview shows them: every line break, and a line or paragraph
// separator, as the CR LF the preview gives back for it; a NUL, which cannot stand in the
// preview, as SYMBOL FOR NULL.
QString shownText(const QByteArray &bytes, const TextEncoding &encoding)
{
    QString text = encoding.decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text.replace(QChar(0), QChar(0x2400));
    return text;
}

// A kept part's bytes as Apply writes them: the page's own, with its line breaks made CR LF
// like every other line of the written page.
QByteArray writtenBytes(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
}

QByteArray withAttributes(const char *tag, const QList<QByteArray> &attributes)
{
    QByteArray line = tag;
    for (const QByteArray &attribute : attributes)
        line += ' ' + attribute;
    return line + '>';
}

// The page's own value for the answer a line carries, as ExistingHead keeps it; nothing when the
// page gives none.
const std::optional<QByteArray> &pageValueFor(const ExistingHead &existing, WizardLine line)
{
    static const std::optional<QByteArray> none;
    const PartialAnswers &said = existing.answers;
    switch (line) {
    case WizardLine::Title:
        return said.title;
    case WizardLine::Description:
        return said.description;
    case WizardLine::Keywords:
        return said.keywords;
    case WizardLine::Author:
        return said.author;
    case WizardLine::ReplyTo:
        return said.email;
    case WizardLine::Refresh:
        return said.refresh;
    default:
        return none;
    }
}

// The preview's text and its kept parts, line by line.
class DraftWriter
{
public:
    DraftWriter(HeadDraft &draft, const TextEncoding &encoding, HeadSyntax syntax)
        : m_draft(draft), m_encoding(encoding), m_syntax(syntax)
    {
    }

    void kept(const QByteArray &bytes)
    {
        keptPart(bytes);
        m_draft.preview += QLatin1String("\r\n");
        m_bytes += 2;
    }
    void kept(const QList<QByteArray> &parts)
    {
        for (const QByteArray &bytes : parts)
            kept(bytes);
    }
    // A part the page leaves open at its end: the preview's last, with no line break after it,
    // which it would take in.
    void keptLast(const QList<QByteArray> &parts)
    {
        for (const QByteArray &bytes : parts)
            keptPart(bytes);
    }
    // A line the wizard writes. Its answer, where the page gives the same, goes out as the page
    // spells it; a value it writes itself is escaped for where it stands.
    void composed(HeadLine line, const ExistingHead &existing)
    {
        line.addAttributes(existing.carriedAttributes.value(line.kind));
        const std::optional<QByteArray> &own = pageValueFor(existing, line.kind);
        if (!line.value || !own || shownPageValue(*own, m_encoding, line.kind) != *line.value) {
            composedText(line.text(m_syntax));
        } else {
            composedText(QLatin1String(line.open));
            keptPart(line.kind == WizardLine::Title ? *own
                                                    : QByteArray(*own).replace('"', "&quot;"));
            composedText(QLatin1String(line.close));
        }
        m_draft.preview += QLatin1String("\r\n");
        m_bytes += 2;
    }
    // What the page will hold in front of the next line, counted as far as it matters.
    qint64 bytesSoFar() const { return m_bytes; }
    void startAt(qint64 bytes) { m_bytes = bytes; }

private:
    void keptPart(const QByteArray &bytes)
    {
        m_draft.kept.append({writtenBytes(bytes), shownText(bytes, m_encoding)});
        m_draft.preview += m_draft.kept.last().shown;
        m_bytes += m_draft.kept.last().bytes.size();
    }
    void composedText(const QString &text)
    {
        m_draft.preview += text;
        // Every character takes a byte at least: a text's first characters tell whether it
        // reaches past the bytes browsers look at, however long the text.
        m_bytes += m_encoding.encode(text.left(CharsetScanLength + 1)).size();
    }

    HeadDraft &m_draft;
    const TextEncoding &m_encoding;
    HeadSyntax m_syntax;
    qint64 m_bytes = 0;
};

// The lines between <HEAD> and the Content-Type line, counted as the page will hold them: past
// the bytes browsers look at, the declaration moves up to right after <HEAD>.
bool charsetWouldEndTooLate(const QList<HeadLine> &lines, const TextEncoding &encoding,
                            HeadSyntax syntax, qint64 before)
{
    qint64 end = before;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        end += encoding.encode(lines[i].text(syntax).left(CharsetScanLength + 1)).size() + 2;
        if (lines[i].kind == WizardLine::ContentType)
            return end > CharsetScanLength && i > 2;
    }
    return false;
}

} // namespace

// The preview, top to bottom: what stood in front of the page's html tag, <HTML> with the
// page's attributes, the comments in front of its head, <HEAD> with its attributes, the page's
// <base> (ahead of every URL the head's lines give, the Refresh line's among them), the
// composed lines, everything else the head keeps, </HEAD>, and the comments after the head.
HeadDraft draftHead(QList<HeadLine> lines, const ExistingHead &existing,
                    const TextEncoding &encoding, bool byteOrderMark, HeadSyntax syntax)
{
    // An empty first title stays ahead of a later one the page keeps: without it, the later one
    // would become the page's title.
    if (existing.emptyTitleFirst && lines.value(lines.size() - 2).kind != WizardLine::Title)
        lines.insert(lines.size() - 1, emptyTitleLine(syntax));
    const bool xml = syntax == HeadSyntax::Xhtml;
    HeadDraft draft;
    DraftWriter writer(draft, encoding, syntax);
    writer.startAt(byteOrderMark ? 3 : 0);
    writer.kept(existing.inFrontOfHtml);
    if (existing.htmlAttributes.isEmpty())
        writer.composed(lines.value(0), existing);
    else
        writer.kept(withAttributes(xml ? "<html" : "<HTML", existing.htmlAttributes));
    writer.kept(existing.inFrontOfHead);
    if (existing.headAttributes.isEmpty())
        writer.composed(lines.value(1), existing);
    else
        writer.kept(withAttributes(xml ? "<head" : "<HEAD", existing.headAttributes));

    qint64 beforeComposed = writer.bytesSoFar();
    for (const QByteArray &base : existing.bases)
        beforeComposed += base.size() + 2;
    if (charsetWouldEndTooLate(lines, encoding, syntax, beforeComposed)) {
        const auto contentType = std::find_if(lines.begin(), lines.end(), [](const HeadLine &line) {
            return line.kind == WizardLine::ContentType;
        });
        lines.move(contentType - lines.begin(), 2);
        writer.composed(lines[2], existing);
        writer.kept(existing.bases);
        for (qsizetype i = 3; i < lines.size() - 1; ++i)
            writer.composed(lines[i], existing);
    } else {
        writer.kept(existing.bases);
        for (qsizetype i = 2; i < lines.size() - 1; ++i)
            writer.composed(lines[i], existing);
    }
    writer.kept(existing.kept);
    writer.composed(lines.value(lines.size() - 1), existing);
    writer.kept(existing.afterHead);
    writer.keptLast(existing.openAtEnd);
    for (const HeadLine &line : std::as_const(lines))
        draft.block.append(TextEncoding::windows1251().encode(line.text(syntax)));
    return draft;
}

QByteArray encodePreview(const QString &preview, const TextEncoding &encoding,
                         const QList<KeptText> &kept)
{
    QByteArray bytes;
    qsizetype at = 0;
    for (const KeptText &part : kept) {
        const qsizetype found = preview.indexOf(part.shown, at);
        if (found < 0)
            continue; // edited or deleted: written as the preview shows it
        bytes += encoding.encode(QStringView(preview).sliced(at, found - at));
        bytes += part.bytes;
        at = found + part.shown.size();
    }
    return bytes + encoding.encode(QStringView(preview).sliced(at));
}

} // namespace tovrell
