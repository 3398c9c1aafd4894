// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoChangePass.h"

#include "page/ApplyHead.h"
#include "page/PagePreview.h"
#include "page/ShownValue.h"

#include <QRegularExpression>

using namespace tovrell;

namespace nochange {

namespace {

// A line break as the window's fields and memos take it: CR LF, CR, LF, a line or paragraph
// separator.
const QRegularExpression &lineBreak()
{
    static const QRegularExpression pattern(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return pattern;
}

// A text as a one-line field (title, author, e-mail, refresh) shows it: its breaks as spaces.
QString onOneLine(QString text)
{
    return text.replace(lineBreak(), QStringLiteral(" "));
}

// The preview's text as its memo gives it back untouched: every break a CR LF, as the memo's
// lines are read out.
QString asTheMemoGivesItBack(QString preview)
{
    return preview.replace(lineBreak(), QStringLiteral("\r\n"));
}

} // namespace

Answers answersOnTheSteps(const PageDescription &page)
{
    const PartialAnswers &said = page.head.answers;
    const auto shown = [&page](const std::optional<QByteArray> &bytes, WizardLine line) {
        return bytes ? shownPageValue(*bytes, page.charset.encoding, line) : QString();
    };
    const auto kept = [](const QString &text) { return TextEncoding::windows1251().encode(text); };
    Answers answers;
    answers.title = kept(onOneLine(shown(said.title, WizardLine::Title)));
    answers.description =
        kept(asTheMemoGivesItBack(shown(said.description, WizardLine::Description)));
    answers.keywords = kept(asTheMemoGivesItBack(shown(said.keywords, WizardLine::Keywords)));
    answers.robots = said.robots.value_or(RobotsChoice{});
    answers.author = kept(onOneLine(shown(said.author, WizardLine::Author)));
    answers.email = kept(onOneLine(shown(said.email, WizardLine::ReplyTo)));
    answers.refresh = kept(onOneLine(shown(said.refresh, WizardLine::Refresh)));
    answers.cachingAllowed = said.cachingAllowed.value_or(true);
    return answers;
}

QString passWithNoChange(const QString &path)
{
    // Step 1 reads the page's head; Done reads the page again, as far as its encoding takes.
    const PageDescription chosen = describePage(path, PageKind::Existing, PageExtent::Head);
    const PagePreview preview = previewPage(path, PageKind::Existing, answersOnTheSteps(chosen));
    const PageWriteResult result =
        applyHead(preview.page, preview.draft, asTheMemoGivesItBack(preview.draft.preview));
    return result.succeeded() ? QString() : result.message();
}

} // namespace nochange
