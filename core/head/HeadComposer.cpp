// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/HeadComposer.h"

#include "Version.h"
#include "answers/AnswerFiles.h"

namespace tovrell {

namespace {

// A value inside CONTENT="..." must not end the attribute early; nothing else is escaped, so
// entities the user typed on purpose still work.
QByteArray attributeValue(QByteArray value)
{
    return value.replace('"', "&quot;");
}

QByteArray metaName(const char *name, const QByteArray &value)
{
    return QByteArray("<META NAME=\"") + name + "\" CONTENT=\"" + attributeValue(value) + "\">";
}

QByteArray firstLine(const AnswerFiles &answers, const QString &fileName)
{
    return answers.readLines(fileName, 1).constFirst();
}

} // namespace

HeadBlock composeHead(const AnswerFiles &answers, const TextEncoding &encoding)
{
    HeadBlock block;
    block.append("<HTML>");
    block.append("<HEAD>");

    const QByteArray refresh = firstLine(answers, AnswerFileName::Refresh);
    if (refresh != NoneMarker)
        block.append("<META HTTP-EQUIV=\"Refresh\" CONTENT=\"" + attributeValue(refresh) + "\">");

    const QByteArray keywords = firstLine(answers, AnswerFileName::Keywords);
    if (!keywords.isEmpty())
        block.append(metaName("Keywords", keywords));

    const QList<QByteArray> author = answers.readLines(AnswerFileName::AuthorReplyTo, 2);
    if (!author[0].isEmpty())
        block.append(metaName("Author", author[0]));
    if (!author[1].isEmpty())
        block.append(metaName("Reply-To", author[1]));
    block.append(QByteArray("<META NAME=\"Generator\" CONTENT=\"") + ProductTitle + "\">");

    const QByteArray description = firstLine(answers, AnswerFileName::Description);
    if (!description.isEmpty())
        block.append(metaName("Description", description));

    const QList<QByteArray> robots = answers.readLines(AnswerFileName::Robots, 2);
    block.append(metaName("Robots", robots[0] + ", " + robots[1]));

    if (firstLine(answers, AnswerFileName::Pragma) != NoneMarker)
        block.append("<META HTTP-EQUIV=\"Pragma\" CONTENT=\"No-Cache\">");
    block.append("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
                 encoding.name() + "\">");

    const QByteArray title = firstLine(answers, AnswerFileName::Title);
    if (!title.isEmpty())
        block.append("<TITLE>" + title + "</TITLE>");
    block.append("</HEAD>");
    return block;
}

QByteArray joinLines(const HeadBlock &block)
{
    QByteArray text;
    for (const QByteArray &line : block)
        text += line + "\r\n";
    return text;
}

} // namespace tovrell
