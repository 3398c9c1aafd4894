// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace tovrell {
struct PageWriteResult;
}

namespace tovrell::gui {

class UserDialogs;

// The application's one catch: an error that escapes a control handler ends that handler and
// is shown in the standard error box, so no exception ever crosses Qt's event loop. Also the one
// place that decides how a refusal and a failed write of the page are shown.
class StandardErrorHandler
{
public:
    explicit StandardErrorHandler(UserDialogs &dialogs);

    // Runs one handler; an error it throws is shown and the handler's remaining work is skipped.
    void run(const std::function<void()> &handler) const;
    // Shows an error's text in the standard error box.
    void show(const QString &text) const;
    // Beeps and shows the plain message box; the page stays as it is.
    void refuse(const QString &message) const;
    // Shows how a write of the page (Create new, Apply, putting it back) failed; nothing for one
    // that succeeded.
    void showWriteFailure(const tovrell::PageWriteResult &result) const;

    // The text as the error box shows it: a full stop is appended when the last character
    // sorts after "." (so a text ending in ")" or "." is left as it is).
    static QString withFullStop(const QString &text);

private:
    UserDialogs &m_dialogs;
};

} // namespace tovrell::gui
