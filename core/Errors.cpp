// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include <QDir>
#include <cerrno>

namespace tovrell {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

InOutError::InOutError(int code) : InOutError(code, textFor(code)) {}

InOutError::InOutError(int code, const QString &text) : Error(text), m_code(code) {}

namespace {

// The named code for an operating system error number, or 0 when it has no name.
int namedCodeForErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return 2;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
    case ELOOP:
    case EILSEQ:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    default:
        return 0;
    }
}

} // namespace

InOutError InOutError::fromErrno(int errnoValue)
{
    // An error number with no name keeps its number and always reads "I/O error N", even
    // where N equals a named code (EIO is 5, which is not "File access denied").
    if (const int named = namedCodeForErrno(errnoValue))
        return InOutError(named);
    return InOutError(errnoValue, QStringLiteral("I/O error %1").arg(errnoValue));
}

QString InOutError::textFor(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Invalid filename");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 101:
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

QString cannotCreateFileText(const QString &path)
{
    return QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path));
}

QString cannotOpenFileText(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path));
}

QString streamWriteErrorText()
{
    return QStringLiteral("Stream write error");
}

} // namespace tovrell
