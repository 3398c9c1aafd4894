// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerSteps.h"

#include "controls/LongLineMemo.h"
#include "controls/MemoText.h"
#include "page/ShownValue.h"

#include <QLineEdit>
#include <QRadioButton>

namespace tovrell::gui {

namespace {

// Answers are kept in the program's own Windows-1251.
QByteArray stored(const QString &text)
{
    // Text the encoding cannot represent is left to TextEncoding::encode to handle. Both text
    // fields and memos pass through here before being stored.
    return TextEncoding::windows1251().encode(text);
}

QString textOf(LongLineMemo *memo)
{
    memo->finishFill(); // a memo still being filled is filled to its end first
    return memoText(memo);
}

// Checks or unchecks one of a group's radio buttons: unchecked, the group may have no choice,
// as at the start.
void setChoice(QRadioButton *button, bool checked)
{
    // A button already in the wanted state is left alone, so no toggled signal fires for a step
    // that does not change.
    if (button->isChecked() == checked)
        return;
    // While a checked button is auto-exclusive, setChecked(false) on it does nothing. Turning
    // exclusivity off for the moment lets the group be left with no choice. Turning it back on
    // keeps the user's own clicks exclusive.
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(true);
}

template <typename Field>
void showText(Field *field, const std::optional<QString> &text, const std::optional<QString> &now)
{
    // Both texts are optionals. A missing answer differs from an empty field, so when the answer
    // is missing and the field shows "Home", the field is set to empty.
    if (text != now)
        field->setText(text.value_or(QString()));
}

} // namespace

// Every field of the result stays missing except those belonging to `which`. AuthorReplyTo is the
// one case that fills two fields.
PartialAnswers AnswerSteps::answerOn(Answer which) const
{
    const Controls &c = m_controls;
    PartialAnswers answers;
    switch (which) {
    case Answer::Title:
        answers.title = stored(c.title->text());
        break;
    case Answer::Description:
        answers.description = stored(textOf(c.description));
        break;
    case Answer::Keywords:
        answers.keywords = stored(textOf(c.keywords));
        break;
    case Answer::Robots:
        // If no button is checked, robots stays missing, which means no choice has been made yet.
        for (const auto &[button, choice] : c.robots) {
            if (button->isChecked())
                answers.robots = choice;
        }
        break;
    case Answer::AuthorReplyTo:
        answers.author = stored(c.author->text());
        answers.email = stored(c.email->text());
        break;
    case Answer::Refresh:
        answers.refresh = stored(c.refresh->text());
        break;
    case Answer::Caching:
        // If neither button is checked, cachingAllowed stays missing rather than false.
        if (c.cachingAllowed->isChecked() || c.cachingForbidden->isChecked())
            answers.cachingAllowed = c.cachingAllowed->isChecked();
        break;
    }
    return answers;
}

// Text answers are always present here, possibly empty. Only robots and caching can be missing.
ShownAnswers AnswerSteps::shown() const
{
    const Controls &c = m_controls;
    ShownAnswers answers;
    answers.title = c.title->text();
    answers.description = textOf(c.description);
    answers.keywords = textOf(c.keywords);
    for (const auto &[button, choice] : c.robots) {
        if (button->isChecked())
            answers.robots = choice;
    }
    answers.author = c.author->text();
    answers.email = c.email->text();
    answers.refresh = c.refresh->text();
    if (c.cachingAllowed->isChecked() || c.cachingForbidden->isChecked())
        answers.cachingAllowed = c.cachingAllowed->isChecked();
    return answers;
}

void AnswerSteps::show(const ShownAnswers &answers, const ShownAnswers &now)
{
    const Controls &c = m_controls;
    showText(c.title, answers.title, now.title);
    showText(c.description, answers.description, now.description);
    showText(c.keywords, answers.keywords, now.keywords);
    // When answers.robots is missing, no pair compares equal, so every robots button is unchecked.
    for (const auto &[button, choice] : c.robots)
        setChoice(button, answers.robots == choice);
    showText(c.author, answers.author, now.author);
    showText(c.email, answers.email, now.email);
    showText(c.refresh, answers.refresh, now.refresh);
    // An optional<bool> that holds nothing equals neither true nor false, so a missing answer
    // unchecks both buttons. A value of false checks only cachingForbidden.
    setChoice(c.cachingAllowed, answers.cachingAllowed == true);
    setChoice(c.cachingForbidden, answers.cachingAllowed == false);
}

ShownAnswers AnswerSteps::asShown(const PartialAnswers &said, const TextEncoding &encoding)
{
    // Each present value is decoded with the page's own encoding, and shownPageValue receives the
    // step's line. A missing value stays missing, so a page that is silent stays silent.
    const auto text = [&encoding](const std::optional<QByteArray> &bytes, WizardLine line) {
        return bytes ? std::optional<QString>(shownPageValue(*bytes, encoding, line))
                     : std::nullopt;
    };
    ShownAnswers answers;
    answers.title = text(said.title, WizardLine::Title);
    answers.description = text(said.description, WizardLine::Description);
    answers.keywords = text(said.keywords, WizardLine::Keywords);
    // Robots and caching are not text, so they are copied without decoding.
    answers.robots = said.robots;
    answers.author = text(said.author, WizardLine::Author);
    answers.email = text(said.email, WizardLine::ReplyTo);
    answers.refresh = text(said.refresh, WizardLine::Refresh);
    answers.cachingAllowed = said.cachingAllowed;
    return answers;
}

} // namespace tovrell::gui
