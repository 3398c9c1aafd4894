#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch root and checks what the desktop reads from it: the program,
# the desktop entry, the icon it names and the AppStream file, each where the desktop looks for
# it and each passing the desktop's own validators without a single remark; and the README the
# manual page points to.
# Usage: check-installed-files.sh BUILD_DIR APP_ID
set -euo pipefail
build_dir=$1
app_id=$2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build_dir" --prefix /usr >/dev/null
usr=$root/usr
desktop_entry=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

[[ -x $usr/bin/tovrell ]] || fail "no program at /usr/bin/tovrell"
[[ -f $desktop_entry ]] || fail "no desktop entry at ${desktop_entry#"$root"}"
[[ -f $metainfo ]] || fail "no AppStream file at ${metainfo#"$root"}"
readme=$usr/share/doc/tovrell/README.md.gz
[[ -f $readme ]] || fail "no README at ${readme#"$root"}"
((failed == 0)) || exit 1

icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
[[ $icon == "$app_id" ]] || fail "the desktop entry names the icon '$icon', not '$app_id'"
[[ -f $usr/share/icons/hicolor/scalable/apps/$icon.svg ]] \
    || fail "no scalable icon for '$icon' in the hicolor theme"
[[ $(sed -n 's/^Exec=//p' "$desktop_entry") == "tovrell %F" ]] \
    || fail "the desktop entry does not start 'tovrell %F', with the files it is given"
[[ $(gzip -dc "$readme" | sed -n 1p) == "# Tovrell" ]] || fail "the README is not this program's"

# The file manager offers the wizard for HTML and XHTML pages, and the software centre says so.
mime_types=$(sed -n 's/^MimeType=//p' "$desktop_entry" | tr ';' '\n' | sed '/^$/d' | sort)
media_types=$(sed -n 's|^ *<mediatype>\(.*\)</mediatype>$|\1|p' "$metainfo" | sort)
[[ $mime_types == $'application/xhtml+xml\ntext/html' ]] \
    || fail "the desktop entry opens '${mime_types//$'\n'/;}', not HTML and XHTML pages"
[[ $media_types == "$mime_types" ]] \
    || fail "the AppStream file provides '${media_types//$'\n'/;}', not what the desktop entry opens"

# Every remark counts: desktop-file-validate prints only what it finds wrong, appstreamcli
# prints errors, warnings, infos and pedantic notes as "E:", "W:", "I:" and "P:" lines.
run_validator() {
    local output status=0
    output=$("$@" 2>&1) || status=$?
    if ((status != 0)) || grep -Eq '^[[:space:]]*[EWIP]: |error|warning|hint' <<<"$output"; then
        fail "$* (exit $status):"
        echo "$output"
    fi
}
run_validator desktop-file-validate "$desktop_entry"
run_validator appstreamcli validate --no-net --pedantic "$metainfo"
# The tree as a whole: the AppStream file's launchable points at the installed desktop entry.
run_validator appstreamcli validate-tree --no-net --pedantic "$root"

((failed == 0)) && echo "PASS: installed files are in place and validate cleanly"
exit "$failed"
