// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "safewrite/WriteOutcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <sys/types.h>

// Real files for the tests of reading and writing them.
namespace fixtures {

// The user "nobody", who owns none of the tests' files.
constexpr uid_t Nobody = 65534;

// The path as the system's calls take it.
QByteArray native(const QString &path);

void writeFile(const QString &path, const QByteArray &bytes);

// The file's bytes, or "<missing>".
QByteArray readFile(const QString &path);

struct stat statusOf(const QString &path);

QStringList entriesOf(const QString &folder);

// Sets or clears the immutable or append-only attribute; false where the file system or
// the user's rights do not allow it.
bool setAttribute(const QString &path, int attribute, bool on);

// The file's attribute flags (FS_*_FL), or -1 where the file system has none.
int attributeFlags(const QString &path);

// Runs a command; its exit code, or -1 when it cannot be started. Standard output in `out`, its
// error output in `errors`.
int run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr,
        QByteArray *errors = nullptr);

// Waits for the child process to end; its exit code, or -1 when it did not exit by itself.
int waitFor(pid_t child);

// New content for a writer that is `content` whatever the old file holds.
tovrell::NewContent bytes(const QByteArray &content);

// Fills the file system that holds `folder` to the last byte.
void fillDisk(const QString &folder);

// Mounts a small file system of its own (tmpfs) at `mountPoint`, so a full disk can be
// produced for real. False where mounting is not permitted.
bool mountSmallDisk(const QString &mountPoint, const QString &size);

// Undoes mountSmallDisk (and any immutable attribute set on it).
void unmount(const QString &mountPoint);

} // namespace fixtures
