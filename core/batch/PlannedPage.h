// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tovrell {

// One page of several taken at once, as the dry run found it: what Apply would do to it.
struct PlannedPage
{
    enum class Status
    {
        Refused,   // step 1 would refuse it: it is listed, never written
        Unchanged, // Apply would write the bytes it has: it is left alone
        Changes,   // Apply would change its head
    };

    QString path;
    Status status = Status::Refused;
    QString refusal;     // Refused: why, as step 1 says it
    QStringList changes; // Changes: what changes, in the report step's words
    // The part of the page in front of where its head ends, as the dry run read it: a page whose
    // part differs at Apply changed since, and is skipped.
    bool byteOrderMark = false;
    qint64 headSize = 0;
    quint64 headChecksum = 0;
    QByteArray encoding;

    // The page's line in the dry run's list: its path, then what Apply would do.
    QString text() const;
};

// The dry run for the page at `path`: read as Done reads it, answered as a pass with Next alone
// answers it after a pass that left `current` on the steps (its own values where it states them,
// the current answers where it is silent), and its head drafted and set against its own bytes.
PlannedPage planPage(const QString &path, const Answers &current);

} // namespace tovrell
