#!/usr/bin/env bash
# Installs what building, running, testing and packaging the wizard needs on Debian 12
# (run as root).
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libgumbo-dev # the HTML5 parser that reads a page's head
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    fonts-liberation fonts-dejavu-core # Arial-compatible metrics, Cyrillic glyphs
    xvfb openbox x11-utils xdotool wmctrl # the real-window test: X server, manager, input
    desktop-file-utils appstream           # validators for the desktop entry and AppStream file
    dpkg-dev                               # dpkg-shlibdeps, which CPack asks for dependencies
    acl attr # setfacl/getfacl and setfattr/getfattr: the tests check access lists and attributes
    libxcb1-dev # the start-up benchmark watches windows appear in a real X server
    clang libclang-rt-14-dev # the sanitizer build and libFuzzer
)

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
