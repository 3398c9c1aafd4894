// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextFormat>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

namespace tovrell::gui {

// A memo cuts a long line into blocks of its own, so that it never lays out more than a short
// stretch at a time; every block after such a cut carries this property. The cut is no line
// break: the text reads on from the end of the block before.
inline constexpr int ContinuesLineProperty = QTextFormat::UserProperty + 1;

// Whether `block` continues the line of the block before it.
bool continuesLine(const QTextBlock &block);

// The text between two places of a memo's document as the user typed it: the cuts taken out,
// each line break written as `lineBreak`, every other character (a no-break space too) kept.
QString memoTextBetween(const QTextDocument *document, int from, int to, const QString &lineBreak);

// A memo's whole text as the user typed it: lines separated by CR LF, a final line break only
// when there is one, every other character (a no-break space too) kept as it is.
QString memoText(const QPlainTextEdit *memo);

// The length of that text in characters, each line break counting as two.
qsizetype memoLength(const QPlainTextEdit *memo);

} // namespace tovrell::gui
