// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace tovrell {

// Every failure the program reports carries the exact text the user sees.
// what() gives the same text in UTF-8 for logs and test output.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An input/output failure named by its code: 2 "File not found", 5 "File access denied",
// 101 "Disk full" and so on; codes without a name read "I/O error N".
class InOutError : public Error
{
public:
    explicit InOutError(int code);
    int code() const { return m_code; }

    // The error for the operating system's error number (errno): a missing file is 2, a
    // refused permission 5, a full disk 101; a number with no name reads "I/O error N".
    static InOutError fromErrno(int errnoValue);

private:
    // The text for a code: "File not found" for 2 and so on, "I/O error N" for the rest.
    static QString textFor(int code);
    InOutError(int code, const QString &text);

    int m_code;
};

// The texts of a file stream's failures, with the path as the user named it.
QString cannotCreateFileText(const QString &path);
QString cannotOpenFileText(const QString &path);
QString streamWriteErrorText();

} // namespace tovrell
