#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one fuzz target from its seed corpus for the given number of seconds. New inputs go to a
# scratch folder, never into the corpus; a finding is saved in FINDINGS as
# <target>-crash-... and fails the run, with the end of the target's output.
#
# Usage: fuzz-target.sh PROGRAM CORPUS SECONDS FINDINGS
set -euo pipefail
program=$1
corpus=$2
seconds=$3
findings=$4
target=$(basename "$program")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/new" "$scratch/artifacts"
status=0
"$program" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/$target-" "$scratch/new" "$corpus" \
    >"$scratch/log" 2>&1 || status=$?
if ((status != 0)); then
    echo "--- $target failed with status $status"
    tail -n 60 "$scratch/log"
    # What the target found is kept, for running it again by hand.
    if compgen -G "$scratch/artifacts/*" >/dev/null; then
        mkdir -p "$findings"
        cp "$scratch"/artifacts/* "$findings"/
        echo "--- saved in $findings: $(ls "$scratch/artifacts")"
    fi
else
    echo "--- $target for ${seconds}s"
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$scratch/log" || true
fi
exit "$status"
