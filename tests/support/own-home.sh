#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test in a home of its own: HOME and the XDG cache, config, data and runtime folders
# point into a fresh folder, removed when the test ends. Nothing the user keeps in the real ones
# (the wizard's answers and their lock, a backup it left, fonts set up by hand) and no other test
# running at the same time can change the result, and the test leaves nothing in them.
# tests/CMakeLists.txt runs every test through this.
#
# Usage: own-home.sh COMMAND [ARGUMENT...]
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/tovrell-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home
export TOVRELL_TEST_HOME=$home # the window's tests refuse to run in any other home
export XDG_CACHE_HOME=$home/.cache
export XDG_CONFIG_HOME=$home/.config
export XDG_DATA_HOME=$home/.local/share
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR" # the runtime folder is the user's alone, or Qt refuses it
status=0
"$@" || status=$?
exit "$status"
