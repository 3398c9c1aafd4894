#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a build folder's tests with CTest, side by side as they are registered, for a user who
# has used the wizard: HOME and the XDG folders point at a home that holds a backup the wizard
# left when a write was cut off (its ticket and copy in ~/.cache/tovrell) and an answer folder
# whose lock another running copy holds (~/.local/share/tovrell). Each test runs in a home of
# its own, so all of them pass as they do on a fresh machine, and the used home is left exactly
# as it was.
#
# Usage: in-used-home.sh BUILD_DIR
set -euo pipefail
build_dir=$(realpath "$1")
lock_holder=$build_dir/tests/lockholder

work=$(mktemp -d)
home=$work/home
holder_pid=
cleanup() {
    exec 3>&- # the lock holder's standard input: it lets go and ends
    [[ -z $holder_pid ]] || wait "$holder_pid" || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$home/.config" "$home/site"
mkdir -p -m 0700 "$home/.cache/tovrell" "$home/.local/share/tovrell" "$home/runtime"

# A page whose write was cut off after its backup was whole: the wizard offers to put it back.
# The backup is the page as it was, empty; 2d06800538d394c2 is the XXH3 checksum of no bytes.
page=$home/site/index.html
printf '<html><head><title>Half</title>' >"$page"
stem=$home/.cache/tovrell/index.html.u5Ed1w
: >"$stem.orig"
{
    echo "tovrell backup ticket 1"
    echo "made $(date +%s%N)"
    echo "page $(stat -c '%d %i' "$page") 0 $(date +%s%N)"
    echo "path $(printf '%s' "$page" | od -An -tx1 | tr -d ' \n')"
    echo "backup 0 2d06800538d394c2"
} >"$stem.page"
chmod 600 "$stem.page" "$stem.orig"

# Another running copy holds the answer folder's lock until its standard input closes.
mkfifo "$work/holder-input"
"$lock_holder" "$home/.local/share/tovrell/tovrell-answers.lock" \
    <"$work/holder-input" >"$work/holder-output" &
holder_pid=$!
exec 3>"$work/holder-input"
for ((tenths = 0; tenths < 100; ++tenths)); do
    grep -qx locked "$work/holder-output" && break
    sleep 0.1
done
grep -qx locked "$work/holder-output" || { echo "FAIL: the lock holder took no lock"; exit 1; }

listing() {
    (cd "$home" && find . -printf '%p %M %s %T@\n' | sort)
}
before=$(listing)

export HOME=$home
export XDG_CACHE_HOME=$home/.cache
export XDG_CONFIG_HOME=$home/.config
export XDG_DATA_HOME=$home/.local/share
export XDG_RUNTIME_DIR=$home/runtime

status=0
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" || status=$?

after=$(listing)
if [[ $before != "$after" ]]; then
    echo "FAIL: the tests changed the used home:"
    diff <(echo "$before") <(echo "$after") || true
    status=1
fi
exit "$status"
