// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "batch/PlannedPage.h"

#include <QString>

namespace tovrell {

// What Apply did to one page of several taken at once.
struct AppliedPage
{
    enum class Status
    {
        Written,
        Unchanged,   // the dry run found nothing to change: left alone
        Refused,     // the dry run refused it: left alone
        Skipped,     // it changed since the dry run: left alone
        Failed,      // its write failed; `message` says why
    };

    QString path;
    Status status = Status::Failed;
    QString message;

    // The page's line in the list of what happened: its path, then what happened to it.
    QString text() const;
};

// Apply for a page the dry run planned, with the same answers: the page is read again, and one
// that changed since the dry run (its head's bytes or its encoding) is skipped; the head is
// drafted as the dry run drafted it and written through the one door every write of a page goes
// through (under its lock, only over the head it read, with a backup where it is written in
// place).
AppliedPage applyPlanned(const PlannedPage &planned, const Answers &current);

} // namespace tovrell
