// SPDX-License-Identifier: GPL-3.0-or-later
#include "Steps.h"

#include "Version.h"

namespace tovrell::gui {

namespace {

struct Moves
{
    Step step;
    Step next; // Next, Done, Finish
    Step back;
};

// Every move the steps' buttons make. Back from the preview goes to the caching step, not to the
// report; the working notice has no buttons.
constexpr Moves StepMoves[] = {
    {Step::ChooseFile, Step::Title, Step::ChooseFile},
    {Step::Title, Step::Description, Step::ChooseFile},
    {Step::Description, Step::Keywords, Step::Title},
    {Step::Keywords, Step::Robots, Step::Description},
    {Step::Robots, Step::Author, Step::Keywords},
    {Step::Author, Step::Refresh, Step::Robots},
    {Step::Refresh, Step::Caching, Step::Author},
    {Step::Caching, Step::Report, Step::Refresh},
    {Step::Report, Step::Working, Step::Caching},
    {Step::Working, Step::Preview, Step::Working},
    {Step::Preview, Step::ChooseFile, Step::Caching},
    {Step::Remaining, Step::Report, Step::Report},
};

const Moves &movesOf(Step step)
{
    return StepMoves[indexOf(step)];
}

} // namespace

Step nextStep(Step step)
{
    return movesOf(step).next;
}

Step previousStep(Step step)
{
    return movesOf(step).back;
}

QString captionOf(Step step)
{
    if (step <= Step::Caching)
        return QStringLiteral("%1 - Step %2").arg(tovrell::ProductTitle).arg(int(step));
    if (step == Step::Report)
        return QStringLiteral("%1 - Report").arg(tovrell::ProductTitle);
    return QString::fromLatin1(tovrell::ProductTitle);
}

} // namespace tovrell::gui
