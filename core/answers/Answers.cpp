// SPDX-License-Identifier: GPL-3.0-or-later
#include "answers/Answers.h"

namespace tovrell {

QList<QByteArray> firstLines(const QByteArray &text, int count)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (lines.size() < count) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.append(text.mid(pos, end - pos));
        // CR LF is skipped as two bytes and a lone CR or LF as one. At the end, pos stays at
        // text.size(), so later lines are empty: "a\n" with count 2 gives "a" and "".
        pos = text.mid(end, 2) == "\r\n" ? end + 2 : qMin(end + 1, text.size());
    }
    return lines;
}

} // namespace tovrell
