// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace tovrell::gui {

// Keeps each control in its place as the window grows beyond the size it was laid out for: a
// control anchored to the right or the bottom edge moves with that edge, one that stretches
// grows with the window; every other control stays where the layout put it.
class ControlAnchors
{
public:
    enum Anchor
    {
        MovesRight = 1,
        MovesDown = 2,
        GrowsWide = 4,
        GrowsTall = 8,
    };
    Q_DECLARE_FLAGS(Anchors, Anchor)

    explicit ControlAnchors(QSize designSize) : m_design(designSize), m_size(designSize) {}

    // Remembers the control's place, as laid out for the design size, and puts it where the
    // window's present size takes it.
    void anchor(QWidget *control, Anchors anchors);
    // Puts every anchored control where a window of `size` takes it.
    void fit(QSize size);

private:
    struct Anchored
    {
        QPointer<QWidget> control;
        QRect designPlace;
        Anchors anchors;
    };
    void place(const Anchored &anchored) const;

    QSize m_design;
    QSize m_size;
    QList<Anchored> m_controls;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ControlAnchors::Anchors)

} // namespace tovrell::gui
