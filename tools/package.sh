#!/usr/bin/env bash
# Installs what is missing, builds the wizard and packs it as a Debian package into ./dist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# A Debian package installs under /usr; the program knows the folder it is installed to.
cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr
bash tools/build.sh
rm -rf dist
cpack --config build/CPackConfig.cmake -B dist
rm -rf dist/_CPack_Packages # CPack's scratch folder
ls dist/*.deb
