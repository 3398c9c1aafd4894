#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds with the sanitizers (./build-sanitize) and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/sanitize-build.sh
source tools/sanitizer-env.sh
ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)"
