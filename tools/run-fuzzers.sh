#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each fuzz target from its seed corpus for the given number of seconds (20 unless given),
# as many side by side as there are processors, each on one. The corpus is made by the build
# from tests/fuzz/seeds/<target>/ and the tests' fixture pages, in
# build-sanitize/tests/fuzz/corpus/<target>/. New inputs go to a scratch folder, never into the
# corpus; a finding is saved as ./fuzz-findings/<target>-crash-... and fails the run.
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

# Runs one target; its output goes to <target>.log, its exit status to <target>.status.
fuzz() {
    local target=$1 corpus=$2 status=0
    "build-sanitize/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="fuzz-findings/$target-" "$scratch/$target" "$corpus" \
        >"$scratch/$target.log" 2>&1 || status=$?
    echo "$status" >"$scratch/$target.status"
}

targets=()
for corpus in "$corpora"/*/; do
    target=$(basename "$corpus")
    targets+=("$target")
    mkdir -p "$scratch/$target"
    while (($(jobs -rp | wc -l) >= $(nproc))); do
        wait -n
    done
    echo "--- $target for ${seconds}s"
    fuzz "$target" "$corpus" &
done
wait

failed=0
for target in "${targets[@]}"; do
    status=$(cat "$scratch/$target.status")
    if ((status != 0)); then
        echo "--- $target failed with status $status"
        tail -n 60 "$scratch/$target.log"
        failed=$status
    else
        echo "--- $target"
        grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$scratch/$target.log" || true
    fi
done
rmdir fuzz-findings 2>/dev/null || true
exit "$failed"
