// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/HeadComposer.h"

#include "Version.h"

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

QByteArray firstLine(const QByteArray &text)
{
    return firstLines(text, 1).constFirst();
}

} // namespace

WizardLine wizardLineOf(const QByteArray &line)
{
    static const QList<std::pair<QByteArray, WizardLine>> starts = {
        {"<META HTTP-EQUIV=\"Refresh\"", WizardLine::Refresh},
        {"<META NAME=\"Keywords\"", WizardLine::Keywords},
        {"<META NAME=\"Author\"", WizardLine::Author},
        {"<META NAME=\"Reply-To\"", WizardLine::ReplyTo},
        {"<META NAME=\"Generator\"", WizardLine::Generator},
        {"<META NAME=\"Description\"", WizardLine::Description},
        {"<META NAME=\"Robots\"", WizardLine::Robots},
        {"<META HTTP-EQUIV=\"Pragma\"", WizardLine::Pragma},
        {"<META HTTP-EQUIV=\"Content-Type\"", WizardLine::ContentType},
        {"<TITLE>", WizardLine::Title},
    };
    for (const auto &[start, kind] : starts) {
        if (line.startsWith(start))
            return kind;
    }
    return WizardLine::Other;
}

qsizetype attributeInsertPoint(const QByteArray &line)
{
    return wizardLineOf(line) == WizardLine::Title ? qsizetype(6) : line.size() - 1;
}

HeadBlock composeHead(const Answers &answers, const TextEncoding &encoding,
                      const QByteArray &moreRobotsDirectives)
{
    HeadBlock block;
    block.append("<HTML>");
    block.append("<HEAD>");
    if (!answers.refresh.isEmpty())
        block.append("<META HTTP-EQUIV=\"Refresh\" CONTENT=\"" + attributeValue(answers.refresh) +
                     "\">");
    const QByteArray keywords = firstLine(answers.keywords);
    if (!keywords.isEmpty())
        block.append(metaName("Keywords", keywords));
    if (!answers.author.isEmpty())
        block.append(metaName("Author", answers.author));
    if (!answers.email.isEmpty())
        block.append(metaName("Reply-To", answers.email));
    block.append(QByteArray("<META NAME=\"Generator\" CONTENT=\"") + ProductTitle + "\">");
    const QByteArray description = firstLine(answers.description);
    if (!description.isEmpty())
        block.append(metaName("Description", description));
    QByteArray robots = QByteArray(answers.robots.index ? "index" : "noindex") + ", " +
                        (answers.robots.follow ? "follow" : "nofollow");
    if (!moreRobotsDirectives.isEmpty())
        robots += ", " + moreRobotsDirectives;
    block.append(metaName("Robots", robots));
    if (!answers.cachingAllowed)
        block.append("<META HTTP-EQUIV=\"Pragma\" CONTENT=\"No-Cache\">");
    block.append("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
                 encoding.name() + "\">");
    if (!answers.title.isEmpty())
        block.append("<TITLE>" + answers.title + "</TITLE>");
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
