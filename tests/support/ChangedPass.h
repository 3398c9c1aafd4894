// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NoChangePass.h"
#include "answers/AnswerText.h"
#include "encoding/TextEncoding.h"
#include "page/ApplyHead.h"
#include "page/PagePreview.h"

#include <QString>

// The pass of a user who chooses a page and changes every answer: each text typed anew, with
// what a reader of the page could take for markup ('&', '<', '>', '"'), Cyrillic letters and a
// letter Windows-1251 lacks; the robots and caching choices turned the other way from what the
// steps showed. Done and Apply go through the entry points the window uses, as in the pass with
// no change; it lives in this header alone, beside that pass, so that no build list changes.
namespace changedpass {

// What the user types on each step, as the fields show it.
struct TypedTexts
{
    QString title = QStringLiteral("Вопросы & ответы <черновик> \"2\" — Café");
    QString description = QStringLiteral("Описание: A&B, <i>курсив</i> и \"цитата\" &amp; всё");
    QString keywords = QStringLiteral("ключ, A&B, <тег>, \"слово\"");
    QString author = QStringLiteral("Иван \"Ваня\" Петров & Co <ivan>");
    QString email = QStringLiteral("ivan&co@example.com");
    QString refresh = QStringLiteral("30; url=next.html?a=1&b=\"2\"");
};

inline const TypedTexts &typedTexts()
{
    static const TypedTexts texts;
    return texts;
}

// The answers on the steps once the user changed every one of those the page gave (`shown`).
inline tovrell::Answers everyAnswerChanged(const tovrell::Answers &shown)
{
    // The answer files keep Windows-1251, a letter it lacks as its reference.
    const auto kept = [](const QString &text) {
        return tovrell::TextEncoding::windows1251().encode(text);
    };
    const TypedTexts &typed = typedTexts();
    tovrell::Answers answers;
    answers.title = kept(typed.title);
    answers.description = kept(typed.description);
    answers.keywords = kept(typed.keywords);
    answers.author = kept(typed.author);
    answers.email = kept(typed.email);
    answers.refresh = kept(typed.refresh);
    answers.robots = {!shown.robots.index, !shown.robots.follow};
    answers.cachingAllowed = !shown.cachingAllowed;
    return answers;
}

// Runs the pass on the page at `path`, writing it. The failure's text, or an empty string when
// the page was written.
inline QString passWithEveryAnswerChanged(const QString &path)
{
    using namespace tovrell;
    // Step 1 reads the page's head and fills the steps; the user changes them all; Done reads the
    // page again, as far as its encoding takes.
    const PageDescription chosen = describePage(path, PageKind::Existing, PageExtent::Head);
    const Answers answers = everyAnswerChanged(nochange::answersOnTheSteps(chosen));
    const PagePreview preview = previewPage(path, PageKind::Existing, answers);
    const PageWriteResult result =
        applyHead(preview.page, preview.draft, withCrLfBreaks(preview.draft.preview));
    return result.succeeded() ? QString() : result.message();
}

} // namespace changedpass
