// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardErrorHandler.h"

#include "Errors.h"
#include "UserDialogs.h"
#include "page/PageWriteResult.h"

#include <exception>

namespace tovrell::gui {

StandardErrorHandler::StandardErrorHandler(UserDialogs &dialogs) : m_dialogs(dialogs) {}

// Only tovrell::Error and std::exception are caught and shown as error boxes; exceptions of other
// types pass on to the caller.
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

void StandardErrorHandler::refuse(const QString &message) const
{
    // The beep comes first, so it sounds before the message box waits for the user.
    m_dialogs.beep();
    m_dialogs.showMessage(message);
}

void StandardErrorHandler::showWriteFailure(const tovrell::PageWriteResult &result) const
{
    using Outcome = tovrell::PageWriteResult::Outcome;
    // Written shows nothing. UnreadablePage is refused with a beep. OriginalKept shows two boxes,
    // the write's message and then the backup's. The CannotOpen to BackupGone cases go through
    // show, as an error box ending in a full stop. The rest show a plain message.
    switch (result.outcome) {
    case Outcome::Written:
        return;
    case Outcome::UnreadablePage:
        refuse(result.message());
        return;
    case Outcome::WriteFailed:
        m_dialogs.showMessage(result.message());
        return;
    case Outcome::OriginalKept:
        m_dialogs.showMessage(result.message());
        m_dialogs.showMessage(result.backupMessage());
        return;
    case Outcome::Changed:
    case Outcome::ChangedMidway:
    case Outcome::BackupDamaged:
    case Outcome::ChangedSinceWrite:
    case Outcome::Unverifiable:
        m_dialogs.showMessage(result.message());
        return;
    case Outcome::CannotOpen:
    case Outcome::CannotCreate:
    case Outcome::StreamBrokeOff:
    case Outcome::Busy:
    case Outcome::NoBackup:
    case Outcome::BackupGone:
        show(result.message());
        return;
    }
}

QString StandardErrorHandler::withFullStop(const QString &text)
{
    // A full stop is added only when the last character sorts above '.'. For example, a text
    // ending in a letter gets one, while a text ending in '.', '!' or ')' is left as it is. Empty
    // text stays empty.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

} // namespace tovrell::gui
