#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each fuzz target from its seed corpus for the given number of seconds (20 unless given),
# as many side by side as there are processors, each on one (tools/fuzz-target.sh). The corpus
# is made by the build from tests/fuzz/seeds/<target>/ and the tests' fixture pages, in
# build-sanitize/tests/fuzz/corpus/<target>/; a finding is saved as
# ./fuzz-findings/<target>-crash-... and fails the run. The test command runs each target for
# 20 seconds as a test of the sanitizer build. Needs ./build-sanitize (tools/sanitize-build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
corpora=build-sanitize/tests/fuzz/corpus
if [[ ! -d $corpora ]]; then
    echo "No seed corpus in $corpora: build the fuzz targets first (tools/sanitize-build.sh)" >&2
    exit 1
fi
source tools/sanitizer-env.sh

pids=()
for corpus in "$corpora"/*/; do
    while (($(jobs -rp | wc -l) >= $(nproc))); do
        wait -n || true
    done
    target=$(basename "$corpus")
    bash tools/fuzz-target.sh "build-sanitize/tests/fuzz/$target" "$corpus" "$seconds" \
        fuzz-findings &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit "$failed"
