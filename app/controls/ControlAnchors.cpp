// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ControlAnchors.h"

namespace tovrell::gui {

void ControlAnchors::anchor(QWidget *control, Anchors anchors)
{
    // The design place is read from the control's present geometry, so it must be anchored while
    // laid out for the design size.
    m_controls.append({control, control->geometry(), anchors});
    place(m_controls.last());
}

void ControlAnchors::fit(QSize size)
{
    // Never smaller than the design: 400×300 designed and a window of 350×500 give 400×500, so
    // controls grow by 0 wide and 200 tall.
    m_size = size.expandedTo(m_design);
    for (const Anchored &anchored : std::as_const(m_controls))
        place(anchored);
}

void ControlAnchors::place(const Anchored &anchored) const
{
    // A deleted control is skipped.
    if (!anchored.control)
        return;
    const int wider = m_size.width() - m_design.width();
    const int taller = m_size.height() - m_design.height();
    QRect place = anchored.designPlace;
    if (anchored.anchors & MovesRight)
        place.translate(wider, 0);
    if (anchored.anchors & MovesDown)
        place.translate(0, taller);
    if (anchored.anchors & GrowsWide)
        place.setWidth(place.width() + wider);
    if (anchored.anchors & GrowsTall)
        place.setHeight(place.height() + taller);
    anchored.control->setGeometry(place);
}

} // namespace tovrell::gui
