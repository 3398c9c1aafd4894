// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ChoiceGroup.h"

namespace tovrell::gui {

ChoiceGroup::ChoiceGroup(const QString &question, const QRect &place, QWidget *parent)
    : QWidget(parent)
{
    // Takes its place as given and names itself by the question for assistive technology.
    setGeometry(place);
    setAccessibleName(question);
}

} // namespace tovrell::gui
