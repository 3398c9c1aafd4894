// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/OneLineField.h"

#include "answers/AnswerText.h"

#include <QLineEdit>
#include <limits>

namespace tovrell::gui {

void keepOnOneLine(QLineEdit *edit)
{
    // Qt's default of 32,767 characters would silently cut a long answer.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // Every change passes here, setText() too, which a validator would not see.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (!hasLineBreak(text))
            return;
        const qsizetype cursor = onOneLine(text.left(edit->cursorPosition())).size();
        edit->setText(onOneLine(text));
        edit->setCursorPosition(int(cursor));
    });
}

} // namespace tovrell::gui
