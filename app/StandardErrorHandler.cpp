// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardErrorHandler.h"

#include "Errors.h"
#include "UserDialogs.h"

#include <exception>

namespace tovrell::gui {

StandardErrorHandler::StandardErrorHandler(UserDialogs &dialogs) : m_dialogs(dialogs) {}

void StandardErrorHandler::run(const std::function<void()> &handler) const
{
    try {
        handler();
    } catch (const tovrell::Error &error) {
        show(error.message());
    } catch (const std::exception &error) {
        show(QString::fromUtf8(error.what()));
    }
}

void StandardErrorHandler::show(const QString &text) const
{
    m_dialogs.showError(withFullStop(text));
}

QString StandardErrorHandler::withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

} // namespace tovrell::gui
