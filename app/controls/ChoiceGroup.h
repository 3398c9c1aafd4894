// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace tovrell::gui {

// The radio buttons of one question, held together: they exclude each other, and assistive
// technology presents them as a group named by the question. It draws nothing itself.
class ChoiceGroup : public QWidget
{
    Q_OBJECT

public:
    ChoiceGroup(const QString &question, const QRect &place, QWidget *parent);
};

} // namespace tovrell::gui
