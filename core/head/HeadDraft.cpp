// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/HeadDraft.h"

namespace tovrell {

namespace {

constexpr qint64 CharsetScanLength = 1024;
const QByteArray ContentTypeStart = "<META HTTP-EQUIV=\"Content-Type\"";

// The page's bytes as the preview shows them.
QString shownText(const QByteArray &bytes, const TextEncoding &encoding)
{
    QString text = encoding.decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text.replace(QChar(0), QChar(0x2400)); // SYMBOL FOR NULL: a NUL cannot stand in the preview
    return text;
}

KeptText keptText(const QByteArray &bytes, const TextEncoding &encoding)
{
    return {bytes, shownText(bytes, encoding)};
}

// Moves the Content-Type line up to right after <HEAD> when, where it stands, it would end
// past the bytes browsers look at. `before` is what the page holds in front of the block's
// second line (<HEAD>).
void placeCharsetDeclaration(HeadBlock &block, const TextEncoding &encoding, qint64 before)
{
    const TextEncoding answers = TextEncoding::windows1251();
    qint64 end = before;
    for (qsizetype i = 1; i < block.size(); ++i) {
        // Every character takes a byte at least: a line's first bytes tell whether it reaches
        // past the bytes looked at, however long the line.
        end += encoding.encode(answers.decode(block[i].left(CharsetScanLength + 1))).size() + 2;
        if (block[i].startsWith(ContentTypeStart)) {
            if (end > CharsetScanLength && i > 2)
                block.move(i, 2);
            return;
        }
    }
}

} // namespace

HeadDraft draftHead(HeadBlock block, const ExistingHead &existing, const TextEncoding &encoding,
                    bool byteOrderMark)
{
    const TextEncoding answers = TextEncoding::windows1251();
    HeadDraft draft;
    qint64 before = byteOrderMark ? 3 : 0;
    if (!existing.doctype.isEmpty()) {
        draft.kept.append(keptText(existing.doctype, encoding));
        draft.preview += draft.kept.last().shown + QLatin1String("\r\n");
        before += existing.doctype.size() + 2;
    }
    const QByteArray htmlLine = existing.htmlAttributes.isEmpty()
                                    ? block.value(0)
                                    : "<HTML" + existing.htmlAttributes + '>';
    before += htmlLine.size() + 2;
    placeCharsetDeclaration(block, encoding, before);

    for (qsizetype i = 0; i < block.size(); ++i) {
        if (i == 0 && !existing.htmlAttributes.isEmpty()) {
            draft.kept.append(keptText(htmlLine, encoding));
            draft.preview += draft.kept.last().shown + QLatin1String("\r\n");
            continue;
        }
        if (i == block.size() - 1) {
            for (const QByteArray &bytes : existing.kept) {
                draft.kept.append(keptText(bytes, encoding));
                draft.preview += draft.kept.last().shown + QLatin1String("\r\n");
            }
        }
        draft.preview += answers.decode(block[i]) + QLatin1String("\r\n");
    }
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
