#!/usr/bin/env bash
# Installs what is missing, builds the wizard and packs it as a Debian package into ./dist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
rm -rf dist
cpack --config build/CPackConfig.cmake -B dist
rm -rf dist/_CPack_Packages # CPack's scratch folder
ls dist/*.deb
