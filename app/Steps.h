// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tovrell::gui {

// The wizard's eleven steps, in the order Next takes them.
enum class Step
{
    ChooseFile = 1, // the page to write: chosen, typed or created
    Title,
    Description,
    Keywords,
    Robots,
    Author, // and e-mail
    Refresh,
    Caching,
    Report,  // ready: Done composes the head
    Working, // the notice while the page is read or written
    Preview, // the editable head, Apply and Finish
    Remaining, // the row's remaining pages taken at once, from the report step
};

// Where Next (Done, Finish) and Back lead from a step.
Step nextStep(Step step);
Step previousStep(Step step);

// The window's caption while the step is shown.
QString captionOf(Step step);

// The step's position in the window's stack of panels, from 0.
inline int indexOf(Step step)
{
    return int(step) - 1;
}

} // namespace tovrell::gui
