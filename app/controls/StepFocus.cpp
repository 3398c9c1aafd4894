// SPDX-License-Identifier: GPL-3.0-or-later
#include "StepFocus.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QWidget>

namespace tovrell::gui {

// The tab order, not the order of creation: the keywords memo comes after its step's buttons.
void focusFirstControl(QWidget *window, QWidget *step)
{
    QWidget *first = nullptr;
    for (QWidget *widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if (!step->isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (!qobject_cast<QAbstractButton *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!first)
            first = widget;
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        step->setFocus(Qt::OtherFocusReason);
}

} // namespace tovrell::gui
