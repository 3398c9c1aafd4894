// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "answers/PassAnswers.h"
#include "encoding/TextEncoding.h"
#include "head/HeadComposer.h"
#include "page/ExistingHead.h"

#include <QList>
#include <QString>

namespace tovrell {

// What Apply will change of what a page's head says, answer by answer: for the report step to
// list in a few words, however long the head.
struct HeadChange
{
    enum class Kind
    {
        Added,
        Changed,
        Removed,
    };
    enum class Item
    {
        Title,
        Description,
        Keywords,
        Robots,
        Author,
        Email,
        Refresh,
        NoCaching,
        // Beyond the answers: the page's Generator, its charset's label, and the parts a
        // browser ignores in front of the body, which go.
        Generator,
        Charset,
        Ignored,
    };
    Item item;
    Kind kind;
    bool carried = false; // the answer is the last pass's, not this page's
    QString before;       // Generator, Charset: what the page says; Ignored: how many parts
    QString after;        // Generator, Charset: what the wizard writes

    // "Заголовок: изменится", "Описание: будет добавлено", "Автор: будет добавлен — как на
    // прошлой странице", "Генератор: AsciiDoc 10.2.0 заменится на Tovrell 1.0" ...
    QString text() const;
};

// The changes the answers on the steps make to the head `page` has now; its texts are in
// `pageEncoding`. What both say alike (as the reader of the page sees it) is no change. The
// answers `carried` over from the last pass are marked so. Then what else Apply replaces or drops
// there: another program's Generator line, the charset's label (as `format` writes it), the
// parts a browser ignores.
QList<HeadChange> headChanges(const ExistingHead &page, const TextEncoding &pageEncoding,
                              const Answers &answers, const HeadFormat &format = {},
                              const AnswerFlags &carried = {});

// A warning when a Cache-Control or Expires line the page keeps says the opposite of the caching
// answer; empty when none does.
QString cachingContradiction(const ExistingHead &page, bool cachingAllowed);

} // namespace tovrell
