// SPDX-License-Identifier: GPL-3.0-or-later
#include "posix/HomeFolder.h"

#include <QByteArray>
#include <QtGlobal>
#include <pwd.h>
#include <unistd.h>

namespace tovrell {

void ensureHomeFolderKnown()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return;
    // Only a nonempty home directory from the user database is used; otherwise HOME stays as it
    // was.
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        qputenv("HOME", QByteArray(user->pw_dir));
}

} // namespace tovrell
