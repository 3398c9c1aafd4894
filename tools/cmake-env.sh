# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that configure a build folder: Ninja schedules the build better than
# make. A build folder made before keeps the generator it was made with.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
