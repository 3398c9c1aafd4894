#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test (headless): the ordinary
# build, then the same tests built with the sanitizers, each fuzz target among them for a while.
# The tests run as a user who has used the wizard (tests/support/in-used-home.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tests/support/in-used-home.sh build
bash tools/run-sanitized-tests.sh
