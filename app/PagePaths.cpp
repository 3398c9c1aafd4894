// SPDX-License-Identifier: GPL-3.0-or-later
#include "PagePaths.h"

#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace tovrell::gui {

namespace {

// True when the last element of the path (after its last separator) holds a ".", so that a
// name ending in "." counts as having an extension and a dotted folder does not.
bool hasExtension(const QString &path)
{
    qsizetype elementStart = path.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef Q_OS_WIN
    elementStart = qMax(elementStart, path.lastIndexOf(QLatin1Char('\\')) + 1);
    elementStart = qMax(elementStart, path.lastIndexOf(QLatin1Char(':')) + 1);
#endif
    return path.indexOf(QLatin1Char('.'), elementStart) >= 0;
}

} // namespace

QString dialogFolderOf(const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    const QFileInfo info(typed);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString newPagePath(const QString &chosen, UserDialogs &dialogs)
{
    QString path = QDir::toNativeSeparators(chosen);
    if (hasExtension(path))
        return path;
    path += QStringLiteral(".htm");
    if (QFileInfo::exists(path) &&
        !dialogs.askYesNo(QStringLiteral("Файл %1 уже существует.\nОчистить его и использовать "
                                         "как новый HTML-файл?")
                              .arg(path)))
        return QString();
    return path;
}

} // namespace tovrell::gui
