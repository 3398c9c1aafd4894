// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace tovrell {

// An answer's text as the steps show it. The answers are kept in Windows-1251, which writes a
// character it lacks as the character's decimal reference ("Caf&#233;"); such a reference is
// shown as the character, so that storing the field again gives the same reference, and the
// page says what the user typed. Any other text, other references included, stands as it is.
QString shownAnswer(const QString &text);

// The line breaks the steps' fields know: CR LF, a lone CR or LF, a Unicode line or paragraph
// separator.
bool hasLineBreak(const QString &text);
// `text` as a one-line field holds it: each line break one space.
QString onOneLine(const QString &text);
// `text` as a memo gives it back: each line break a CR LF.
QString withCrLfBreaks(const QString &text);

// An answer as the answer files keep it (Windows-1251 bytes, a character it lacks as its
// reference), as its characters.
QString answerCharacters(const QByteArray &answer);

} // namespace tovrell
