// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/PageListFile.h"

#include "Errors.h"

#include <QSaveFile>

namespace tovrell::gui {

void savePageList(const QString &path, const QString &heading, const QStringList &lines)
{
    // QSaveFile writes beside the target and replaces it only on commit; a throw leaves any old
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(cannotCreateFileText(path));
    QByteArray text = heading.toUtf8() + "\n\n";
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    // A short write counts as a failure, just as a failed commit does.
    if (file.write(text) != text.size() || !file.commit())
        throw Error(streamWriteErrorText());
}

} // namespace tovrell::gui
