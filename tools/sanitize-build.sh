#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets with libFuzzer, into ./build-sanitize (clang). The benchmarks, which no test runs,
# are left to the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/cmake-env.sh
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVRELL_SANITIZE=ON -DTOVRELL_FUZZ=ON -DTOVRELL_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize --parallel "$(nproc)"
