// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of the sanitizer build: leaks LeakSanitizer does not report. Only
// memory the system's own libraries keep for the life of the process belongs here.
extern "C" const char *__lsan_default_suppressions()
{
    // Qt reaches the accessibility bus through libdbus, which keeps its buffers to the end.
    return "leak:libdbus-1.so\n";
}
