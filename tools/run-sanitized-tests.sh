#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds with the sanitizers (./build-sanitize) and runs every test there, as a user who has
# used the wizard (tests/support/in-used-home.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/sanitize-build.sh
source tools/sanitizer-env.sh
bash tests/support/in-used-home.sh build-sanitize
