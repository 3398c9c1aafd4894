// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The floor of any safe write of a page: a streamed copy in 256 KiB pieces to a new file beside
// `to`, fdatasync, a rename over `to` and an fsync of the folder. False when any of it fails.
bool safeCopy(const QString &from, const QString &to);
