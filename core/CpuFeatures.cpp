// SPDX-License-Identifier: GPL-3.0-or-later
#include "CpuFeatures.h"

namespace tovrell {

// The check runs once and is kept in a static; other compilers and processors get false.
bool hasAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
#else
    return false;
#endif
}

} // namespace tovrell
