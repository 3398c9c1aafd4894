#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the wizard alone (no tests, no benchmarks) into
# ./build-run and starts it, on the pages (and with the options) given. The wizard is a window:
# it needs a graphical session.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/cmake-env.sh
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "The wizard needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Run this command from a desktop's terminal (or over ssh -X)." >&2
    exit 1
fi
bash tools/install-deps.sh build
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRELL_BUILD_TESTS=OFF \
    -DTOVRELL_BUILD_BENCHMARKS=OFF
cmake --build build-run --parallel "$(nproc)" --target tovrell
exec ./build-run/app/tovrell "$@"
