#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the wizard alone in ./build-package with Debian's hardening
# flags and packs it as a Debian package into ./dist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/cmake-env.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CXXFLAGS_MAINT_STRIP=-g # the program is stripped: no debugging information to make
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# A Debian package installs under /usr; the program knows the folder it is installed to.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DTOVRELL_PACKAGE=ON -DTOVRELL_BUILD_TESTS=OFF -DTOVRELL_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
    "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags"
cmake --build build-package --parallel "$(nproc)"
rm -rf dist
cpack --config build-package/CPackConfig.cmake -B dist
rm -rf dist/_CPack_Packages # CPack's scratch folder
ls dist/*.deb
