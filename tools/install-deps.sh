#!/usr/bin/env bash
# Installs what building, running and testing the wizard needs on Debian 12 (run as root).
set -euo pipefail

packages=(
    cmake g++ make
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    fonts-liberation fonts-dejavu-core # Arial-compatible metrics, Cyrillic glyphs
    libxcb1-dev xvfb openbox # the start-up benchmark watches windows appear in a real X server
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
