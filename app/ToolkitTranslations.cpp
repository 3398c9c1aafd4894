// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tovrell::gui {

bool installToolkitTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The dialogs' dates and sizes follow the language they speak.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return QCoreApplication::installTranslator(translator);
}

} // namespace tovrell::gui
