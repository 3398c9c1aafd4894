#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the wizard needs on Debian 12 (run as root): `build` for building and running
# the program, `all` (the default) for the tests, the benchmarks and the package too.
set -euo pipefail
group=${1:-all}

packages=(
    cmake g++ make ninja-build pkg-config
    libxxhash-dev # the checksum that tells a damaged backup or a changed page
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    qt6-translations-l10n # Qt's own dialogs and menus in Russian
    fonts-liberation   # Arial-compatible metrics
    fonts-dejavu-core  # Cyrillic glyphs, and DejaVu Sans Mono: the preview's fixed-pitch font
)
if [[ $group == all ]]; then
    packages+=(
        xvfb openbox x11-utils xdotool wmctrl # the real-window test: X server, manager, input
        desktop-file-utils appstream           # validators for the desktop entry and AppStream
        dpkg-dev fakeroot lintian              # the Debian package: build it, check it
        acl attr # setfacl/getfacl and setfattr/getfattr: the tests check lists and attributes
        libxcb1-dev # the start-up benchmark watches windows appear in a real X server
        clang libclang-rt-14-dev # the sanitizer build and libFuzzer
        lld # links the test programs in a third of the time the default linker takes
        python3-html5lib # a browser's reading of a page, scripts on: the oracle for where the head ends
        libxml2-utils # xmllint: an XML reader's judgement of the XHTML pages the wizard writes
        python3-gumbo # a second reading that knows template content: the oracle for templates
    )
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done

if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
