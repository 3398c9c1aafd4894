#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The wizard in a real X server with a window manager, closed the way the window's close box
# closes it: the manager asks the window to close (WM_DELETE_WINDOW). Before closing, the test
# types a page path and a title, so that an answer file exists; after closing, the program must
# have ended at once with status 0 and left no answer file behind.
#
# It runs the program twice: as the current user from a folder that user may write (answers
# beside the program), and, when run as root, as an ordinary user from a folder only root may
# write, with a home that has no data folder yet (answers in the user's own data folder).
#
# Usage: close-window.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
readonly test_user=tovrell-window-$$ # this run's own: runs side by side never share one
readonly step_timeout=20 # seconds to wait for a window or a page
readonly exit_timeout=5  # seconds the program may take to end after the close request

work=$(mktemp -d)
chmod 755 "$work"
started_pids=()
created_user=no
failed=0

# True while `pid` runs; an ended child that has not been waited for counts as ended.
running() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ $state != Z ]]
}

# Ends everything the test started, even after a failure; what ignores a polite request for
# two seconds is killed, so cleaning up never hangs.
cleanup() {
    local pid tenths
    for pid in "${started_pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    for pid in "${started_pids[@]}"; do
        for ((tenths = 0; tenths < 20; ++tenths)); do
            running "$pid" || break
            sleep 0.1
        done
        kill -KILL -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [[ $created_user == yes ]]; then
        userdel -r "$test_user" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
    echo "FAIL: $*"
    failed=1
}

# Starts a command in a session of its own, so that cleanup can end it with everything it
# started. Sets `last_pid`.
start() {
    setsid "$@" &
    last_pid=$!
    started_pids+=("$last_pid")
}

start_x_server() {
    start Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1
    local tries
    for ((tries = 0; tries < step_timeout * 10; ++tries)); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    [[ -s $work/display ]] || { cat "$work/xvfb.log"; return 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"

    mkdir -p "$work/wm"
    start env HOME="$work/wm" openbox --sm-disable >"$work/openbox.log" 2>&1
    for ((tries = 0; tries < step_timeout * 10; ++tries)); do
        timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    cat "$work/openbox.log"
    return 1
}

# The id of the shown window whose title is exactly `title`, once it is there.
wait_for_window() {
    local title=$1 regex
    regex="^$(sed 's/[.]/\\./g' <<<"$title")\$"
    timeout "$step_timeout" xdotool search --sync --onlyvisible --name "$regex" | head -n 1
}

# Page 1: type the page's path and press Next; page 2: type a title and press Next. A button of
# a page just shown ignores presses within the double-click interval, so Next waits as a person
# would.
walk_to_page_3() {
    local window=$1 page=$2
    timeout 5 xdotool windowactivate --sync "$window" \
        && timeout 10 xdotool type --delay 5 "$page" \
        && timeout 5 xdotool key Tab Tab space \
        && wait_for_window "Tovrell 1.0 - Step 2" >/dev/null \
        && timeout 10 xdotool type --delay 5 "Home page" \
        && sleep 0.6 \
        && timeout 5 xdotool key Tab space \
        && wait_for_window "Tovrell 1.0 - Step 3" >/dev/null
}

# Runs one pass: the command starts the program; answers must appear in `answer_folder`.
check_close() {
    local label=$1 answer_folder=$2
    shift 2
    echo "--- $label"
    start "$@" >"$work/program.log" 2>&1
    local program_pid=$last_pid window
    if ! window=$(wait_for_window "Tovrell 1.0 - Step 1") || [[ -z $window ]]; then
        fail "$label: no window \"Tovrell 1.0 - Step 1\" within ${step_timeout}s"
        cat "$work/program.log"
        return
    fi
    if ! walk_to_page_3 "$window" "$work/page.htm"; then
        fail "$label: could not walk to page 3"
        return
    fi
    [[ -f $answer_folder/title.tmp ]] \
        || fail "$label: page 2's answer is not in $answer_folder"

    timeout 5 wmctrl -i -c "$window" # the manager sends WM_DELETE_WINDOW to the window
    local tenths
    for ((tenths = 0; tenths < exit_timeout * 10; ++tenths)); do
        running "$program_pid" || break
        sleep 0.1
    done
    if running "$program_pid"; then
        fail "$label: still running ${exit_timeout}s after the close request"
        return
    fi
    local status=0
    wait "$program_pid" || status=$?
    if ((status != 0)); then
        fail "$label: exit status $status"
        cat "$work/program.log"
    fi
    local left
    left=$(find "$answer_folder" -maxdepth 1 -name '*.tmp' 2>/dev/null)
    [[ -z $left ]] || fail "$label: answer files left behind: $left"
    echo "closed after about $((tenths * 100)) ms, exit status $status"
}

printf '<html>\n<head><title>Old</title></head>\n<body>\n</body>\n</html>\n' >"$work/page.htm"
chmod 644 "$work/page.htm"

start_x_server || { echo "FAIL: no X server with a window manager"; exit 1; }

# The current user, the program in a folder of its own that it may write.
mkdir "$work/writable"
cp "$program" "$work/writable/tovrell"
check_close "current user, writable program folder" "$work/writable" \
    env -u QT_QPA_PLATFORM "$work/writable/tovrell"

# An ordinary user, the program in a folder only root may write, a fresh home.
if ((EUID == 0)); then
    if ! id "$test_user" >/dev/null 2>&1; then
        useradd --create-home --shell /usr/sbin/nologin "$test_user"
        created_user=yes
    fi
    mkdir "$work/protected" "$work/home" "$work/runtime"
    cp "$program" "$work/protected/tovrell"
    chown "$test_user:" "$work/home" "$work/runtime"
    chmod 700 "$work/home" "$work/runtime"
    check_close "ordinary user, program folder owned by root" "$work/home/.local/share/tovrell" \
        runuser -u "$test_user" -- env -i PATH=/usr/bin:/bin HOME="$work/home" \
        DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime" "$work/protected/tovrell"
    [[ -z $(find "$work/protected" -name '*.tmp') ]] \
        || fail "answer files were written beside the root-owned program"
else
    echo "--- ordinary user: skipped, needs root to switch users"
fi

((failed == 0)) && echo "PASS"
exit "$failed"
