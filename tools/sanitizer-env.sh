# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run sanitized programs: any report ends the program that made it,
# with a failing status. (Leaks of the system's own libraries: tests/sanitize/.)
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
