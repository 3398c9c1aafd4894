// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MemoText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace tovrell::gui {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// A block's text, a line separator (Shift+Enter) in it being a line break of the text.
QString blockText(const QTextBlock &block)
{
    // A block's own text, unlike the document's plain text, keeps no-break spaces.
    return block.text().replace(QChar::LineSeparator, LineBreak);
}

} // namespace

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(ContinuesLineProperty);
}

QString memoText(const QPlainTextEdit *memo)
{
    QString text;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block != memo->document()->begin() && !continuesLine(block))
            text += LineBreak;
        text += blockText(block);
    }
    return text;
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
