// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/HeadDraft.h"

#include <algorithm>

namespace tovrell {

namespace {

constexpr qint64 CharsetScanLength = 1024;
const QByteArray ContentTypeStart = "<META HTTP-EQUIV=\"Content-Type\"";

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

// The preview's text and its kept parts, line by line.
class DraftWriter
{
public:
    DraftWriter(HeadDraft &draft, const TextEncoding &encoding)
        : m_draft(draft), m_encoding(encoding)
    {
    }

    void kept(const QByteArray &bytes)
    {
        m_draft.kept.append({writtenBytes(bytes), shownText(bytes, m_encoding)});
        m_draft.preview += m_draft.kept.last().shown + QLatin1String("\r\n");
        m_bytes += m_draft.kept.last().bytes.size() + 2;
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
        for (const QByteArray &bytes : parts) {
            m_draft.kept.append({writtenBytes(bytes), shownText(bytes, m_encoding)});
            m_draft.preview += m_draft.kept.last().shown;
        }
    }
    // A line the wizard writes, in the answers' Windows-1251.
    void composed(const QByteArray &line)
    {
        m_draft.preview += TextEncoding::windows1251().decode(line) + QLatin1String("\r\n");
        // Every character takes a byte at least: a line's first bytes tell whether it reaches
        // past the bytes browsers look at, however long the line.
        m_bytes +=
            m_encoding.encode(TextEncoding::windows1251().decode(line.left(CharsetScanLength + 1)))
                .size() +
            2;
    }
    // A line the wizard writes with attributes the page's own element had, as the page spells
    // them, in front of its '>'.
    void composed(const QByteArray &line, const QList<QByteArray> &attributes)
    {
        if (attributes.isEmpty()) {
            composed(line);
            return;
        }
        const qsizetype at = attributeInsertPoint(line);
        const QByteArray spelled = ' ' + attributes.join(' ');
        m_draft.preview += TextEncoding::windows1251().decode(line.left(at));
        m_draft.kept.append({writtenBytes(spelled), shownText(spelled, m_encoding)});
        m_draft.preview += m_draft.kept.last().shown;
        composed(line.mid(at));
        m_bytes += spelled.size();
    }
    // What the page will hold in front of the next line, counted as far as it matters.
    qint64 bytesSoFar() const { return m_bytes; }
    void startAt(qint64 bytes) { m_bytes = bytes; }

private:
    HeadDraft &m_draft;
    const TextEncoding &m_encoding;
    qint64 m_bytes = 0;
};

// The lines of the block between <HEAD> and the Content-Type line, counted as the page will
// hold them: past the bytes browsers look at, the declaration moves up to right after <HEAD>.
bool charsetWouldEndTooLate(const HeadBlock &block, const TextEncoding &encoding, qint64 before)
{
    const TextEncoding answers = TextEncoding::windows1251();
    qint64 end = before;
    for (qsizetype i = 2; i < block.size(); ++i) {
        end += encoding.encode(answers.decode(block[i].left(CharsetScanLength + 1))).size() + 2;
        if (block[i].startsWith(ContentTypeStart))
            return end > CharsetScanLength && i > 2;
    }
    return false;
}

} // namespace

// The preview, top to bottom: what stood in front of the page's html tag, <HTML> with the
// page's attributes, the comments in front of its head, <HEAD> with its attributes, the page's
// <base> (ahead of every URL the head's lines give, the Refresh line's among them), the
// composed lines, everything else the head keeps, </HEAD>, and the comments after the head.
HeadDraft draftHead(HeadBlock block, const ExistingHead &existing, const TextEncoding &encoding,
                    bool byteOrderMark)
{
    // An empty first title stays ahead of a later one the page keeps: without it, the later one
    // would become the page's title.
    if (existing.emptyTitleFirst &&
        wizardLineOf(block.value(block.size() - 2)) != WizardLine::Title)
        block.insert(block.size() - 1, "<TITLE></TITLE>");
    HeadDraft draft;
    DraftWriter writer(draft, encoding);
    writer.startAt(byteOrderMark ? 3 : 0);
    writer.kept(existing.inFrontOfHtml);
    if (existing.htmlAttributes.isEmpty())
        writer.composed(block.value(0));
    else
        writer.kept(withAttributes("<HTML", existing.htmlAttributes));
    writer.kept(existing.inFrontOfHead);
    if (existing.headAttributes.isEmpty())
        writer.composed(block.value(1));
    else
        writer.kept(withAttributes("<HEAD", existing.headAttributes));

    qint64 beforeComposed = writer.bytesSoFar();
    for (const QByteArray &base : existing.bases)
        beforeComposed += base.size() + 2;
    if (charsetWouldEndTooLate(block, encoding, beforeComposed)) {
        const qsizetype contentType =
            std::find_if(block.begin(), block.end(),
                         [](const QByteArray &line) { return line.startsWith(ContentTypeStart); }) -
            block.begin();
        block.move(contentType, 2);
        writer.composed(block[2]);
        writer.kept(existing.bases);
        for (qsizetype i = 3; i < block.size() - 1; ++i)
            writer.composed(block[i], existing.carriedAttributes.value(wizardLineOf(block[i])));
    } else {
        writer.kept(existing.bases);
        for (qsizetype i = 2; i < block.size() - 1; ++i)
            writer.composed(block[i], existing.carriedAttributes.value(wizardLineOf(block[i])));
    }
    writer.kept(existing.kept);
    writer.composed(block.value(block.size() - 1));
    writer.kept(existing.afterHead);
    writer.keptLast(existing.openAtEnd);
    draft.block = block;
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
