#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each fuzz target from its seed corpus for the given number of seconds (20 unless given).
# The corpus is made by the build from tests/fuzz/seeds/<target>/ and the tests' fixture pages,
# in build-sanitize/tests/fuzz/corpus/<target>/. New inputs go to a scratch folder, never into
# the corpus; a finding is saved as ./fuzz-findings/<target>-crash-... and fails the run.
# Needs ./build-sanitize (tools/sanitize-build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
corpora=build-sanitize/tests/fuzz/corpus
if [[ ! -d $corpora ]]; then
    echo "No seed corpus in $corpora: build the fuzz targets first (tools/sanitize-build.sh)" >&2
    exit 1
fi
source tools/sanitizer-env.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p fuzz-findings
for corpus in "$corpora"/*/; do
    target=$(basename "$corpus")
    mkdir -p "$scratch/$target"
    echo "--- $target for ${seconds}s"
    status=0
    "build-sanitize/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="fuzz-findings/$target-" "$scratch/$target" "$corpus" \
        >"$scratch/$target.log" 2>&1 || status=$?
    if ((status != 0)); then
        tail -n 60 "$scratch/$target.log"
        exit "$status"
    fi
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$scratch/$target.log" || true
done
rmdir fuzz-findings 2>/dev/null || true
