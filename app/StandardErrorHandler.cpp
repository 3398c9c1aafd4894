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
        m_dialogs.showError(withFullStop(error.message()));
    } catch (const std::exception &error) {
        m_dialogs.showError(withFullStop(QString::fromUtf8(error.what())));
    }
}

QString StandardErrorHandler::withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

} // namespace tovrell::gui
