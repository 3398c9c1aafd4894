// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MemoText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace tovrell::gui {

QString memoText(const QPlainTextEdit *memo)
{
    // The raw text, unlike toPlainText(), keeps no-break spaces; its paragraph and line
    // separators are the memo's line breaks.
    QString text = memo->document()->toRawText();
    const QString lineBreak = QStringLiteral("\r\n");
    text.replace(QChar::ParagraphSeparator, lineBreak);
    text.replace(QChar::LineSeparator, lineBreak);
    return text;
}

qsizetype memoLength(const QPlainTextEdit *memo)
{
    return memoText(memo).toUcs4().size();
}

} // namespace tovrell::gui
