#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command line: --help and --version print their texts and exit 0 without a
# window (and without a display); an unknown option is refused with status 2; without a display,
# with or without pages to open, the program says it needs a graphical session.
#
# Usage: command-line.sh PROGRAM
set -uo pipefail
program=$1
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# expect STATUS PATTERN ARGS...: runs the program with no display; STATUS and a line of its
# output matching PATTERN.
expect() {
    local status=$1 pattern=$2 out code
    shift 2
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" "$@" 2>&1)
    code=$?
    ((code == status)) || fail "$* exited with $code, not $status: $out"
    grep -qE -- "$pattern" <<<"$out" || fail "$* printed no line like '$pattern': $out"
}

expect 0 '^Usage: .*tovrell \[options\] \[page\.\.\.\]$' --help
expect 0 '^  -v, --version +Displays version information\.$' -h
expect 0 '^  page +Pages to open, one after another' --help
expect 0 '^Usage: .*tovrell ' page.html --help
expect 0 '^tovrell [0-9]+\.[0-9]+\.[0-9]+$' --version
expect 0 '^tovrell [0-9]+\.[0-9]+\.[0-9]+$' -v
expect 2 "^tovrell: Unknown option 'bogus'\.$" --bogus
expect 2 "^Try 'tovrell --help' for more information\.$" -x
expect 2 "^tovrell: Unknown option 'x'\.$" page.html -x
expect 1 '^tovrell: the wizard needs a graphical session' # no arguments, no display
expect 1 '^tovrell: the wizard needs a graphical session' page.html
expect 1 '^tovrell: the wizard needs a graphical session' /nonexistent/a.html b.htm /tmp
expect 1 '^tovrell: the wizard needs a graphical session' -- -page.html
exit $failed
