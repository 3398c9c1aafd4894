// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell {

// True when the processor runs AVX2 (and POPCNT, which every such processor has): the code paths
// built for it are taken only then. Asked of the processor once; false off x86-64.
bool hasAvx2();

} // namespace tovrell
