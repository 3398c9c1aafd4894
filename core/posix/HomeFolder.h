// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell {

// Sets HOME from the user database when the environment has none (or an empty one), so that the
// per-user folders that keep the answers and the backups are the user's own, and not folders
// under "/". Call it before anything asks where those folders are.
void ensureHomeFolderKnown();

} // namespace tovrell
