// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangeList.h"

#include "page/HeadChanges.h"
#include "page/PageFormat.h"

#include <QStringList>

namespace tovrell::gui {

QString changeList(const tovrell::PageDescription &page, const tovrell::Answers &answers,
                   const tovrell::AnswerFlags &carried)
{
    const tovrell::TextEncoding &encoding = page.charset.encoding;
    QStringList lines;
    // Each change is worked out against the page's current head, using the page's format and
    // encoding. Passing `carried` lets the changes that came from the last pass be marked.
    for (const tovrell::HeadChange &change : tovrell::headChanges(
             page.head, encoding, answers, tovrell::headFormatOf(page, encoding), carried))
        lines << change.text();
    // When nothing changes, this placeholder line keeps the report from being empty.
    if (lines.isEmpty())
        lines << QStringLiteral("Ответы совпадают с тем, что уже сказано в странице.");
    // The contradiction check runs even when nothing changes, so the warning can follow the
    // placeholder line.
    const QString contradiction = tovrell::cachingContradiction(page.head, answers.cachingAllowed);
    if (!contradiction.isEmpty())
        lines << contradiction;
    return lines.join(QLatin1Char('\n'));
}

} // namespace tovrell::gui
