// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/AnswerFiles.h"
#include "answers/PassAnswers.h"
#include "encoding/TextEncoding.h"

#include <QList>
#include <utility>

class QLineEdit;
class QRadioButton;

namespace tovrell::gui {

class LongLineMemo;

// Steps 2 to 8 read and filled as answers: which control holds which answer, and how its text
// becomes the answer the step stores (Windows-1251 bytes) or shows.
class AnswerSteps
{
public:
    struct Controls
    {
        QLineEdit *title = nullptr;
        LongLineMemo *description = nullptr;
        LongLineMemo *keywords = nullptr;
        // The robots step's buttons, each with the choice it stands for.
        QList<std::pair<QRadioButton *, RobotsChoice>> robots;
        QLineEdit *author = nullptr;
        QLineEdit *email = nullptr;
        QLineEdit *refresh = nullptr;
        QRadioButton *cachingAllowed = nullptr;
        QRadioButton *cachingForbidden = nullptr;
    };

    explicit AnswerSteps(Controls controls) : m_controls(std::move(controls)) {}

    // One answer as its step stores it, in the value's field for it: a choice not yet made is
    // missing. Only that answer is read: a memo may hold a million characters.
    PartialAnswers answerOn(Answer which) const;

    // Every step's answer as it shows it now.
    ShownAnswers shown() const;
    // Puts each answer into its step (nothing: the field emptied, the choice unmade), touching
    // only the steps whose answer differs from what they show `now`.
    void show(const ShownAnswers &answers, const ShownAnswers &now);

    // What a page's head says, as the steps show it.
    static ShownAnswers asShown(const PartialAnswers &said, const TextEncoding &encoding);

private:
    Controls m_controls;
};

} // namespace tovrell::gui
