#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets with libFuzzer, into ./build-sanitize (clang).
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVRELL_SANITIZE=ON -DTOVRELL_FUZZ=ON
cmake --build build-sanitize --parallel "$(nproc)"
