// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MemoText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace tovrell::gui {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

} // namespace

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(ContinuesLineProperty);
}

QString memoTextBetween(const QTextDocument *document, int from, int to, const QString &lineBreak)
{
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !continuesLine(block))
            text += lineBreak;
        const int start = qMax(from - block.position(), 0);
        const int end = qMin(to - block.position(), block.length() - 1);
        // A block's own text, unlike the document's plain text, keeps no-break spaces; a line
        // separator (Shift+Enter) in it is a line break of the text.
        text += block.text().mid(start, end - start).replace(QChar::LineSeparator, lineBreak);
    }
    return text;
}

QString memoText(const QPlainTextEdit *memo)
{
    const QTextDocument *document = memo->document();
    return memoTextBetween(document, 0, document->characterCount() - 1, LineBreak);
}

qsizetype memoLength(const QPlainTextEdit *memo)
{
    qsizetype length = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block != memo->document()->begin() && !continuesLine(block))
            length += LineBreak.size();
        // A line separator stands for two characters; a character beyond the first plane is
        // two UTF-16 units and counts once.
        const QString text = block.text();
        for (const QChar c : text)
            length += c == QChar::LineSeparator ? LineBreak.size() : c.isLowSurrogate() ? 0 : 1;
    }
    return length;
}

} // namespace tovrell::gui
