// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Writes the page at `path` in place, as a copy of the program that is killed halfway does: a
// second hard link (`path` + ".link") makes the write go in place, with a backup, and a child
// process writing it dies where the write breaks off, leaving the page mixed and its backup
// with its ticket behind. False when the write did not end that way.
bool killWriteHalfway(const QString &path);
