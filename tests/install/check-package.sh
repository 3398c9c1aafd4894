#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a packager checks it: built by tools/package.sh, then lintian with
# every tag shown (pedantic and informational included) must report nothing.
# Skipped (status 77) where lintian is not installed.
#
# Usage: check-package.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed: skipped"
    exit 77
fi
cd "$source_dir"
bash tools/package.sh >/dev/null
report=$(lintian --pedantic --display-info --display-experimental --fail-on none \
    dist/tovrell_*.deb 2>&1 | grep -v '^running with root privileges' || true)
if [[ -n $report ]]; then
    echo "lintian reports:"
    echo "$report"
    exit 1
fi
echo "lintian reports nothing on $(ls dist/*.deb)"
