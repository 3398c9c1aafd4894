// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tovrell::gui {

// Saves a list of pages as the step shows it, as UTF-8 text: its heading, an empty line, then a
// line per page. The file is replaced only once it is whole; a failure throws the error to show.
void savePageList(const QString &path, const QString &heading, const QStringList &lines);

} // namespace tovrell::gui
