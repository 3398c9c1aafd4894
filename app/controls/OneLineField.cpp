// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/OneLineField.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <limits>

namespace tovrell::gui {

namespace {

const QRegularExpression &lineBreak()
{
    static const QRegularExpression pattern(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return pattern;
}

} // namespace

QString onOneLine(const QString &text)
{
    QString line = text;
    line.replace(lineBreak(), QStringLiteral(" "));
    return line;
}

void keepOnOneLine(QLineEdit *edit)
{
    // Qt's default of 32,767 characters would silently cut a long answer.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // Every change passes here, setText() too, which a validator would not see.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (!text.contains(lineBreak()))
            return;
        const qsizetype cursor = onOneLine(text.left(edit->cursorPosition())).size();
        edit->setText(onOneLine(text));
        edit->setCursorPosition(int(cursor));
    });
}

} // namespace tovrell::gui
