// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageWriteResult.h"

#include "Errors.h"
#include "encoding/PageCharset.h"

#include <QDir>

namespace tovrell {

PageWriteResult PageWriteResult::of(Outcome outcome, const QString &path)
{
    PageWriteResult result;
    result.outcome = outcome;
    result.path = path;
    return result;
}

QString PageWriteResult::message() const
{
    switch (outcome) {
    case Outcome::Written:
        return QString();
    case Outcome::WidePage:
        return wideEncodingMessage();
    case Outcome::CannotOpen:
        return cannotOpenFileText(path);
    case Outcome::CannotCreate:
        return cannotCreateFileText(path);
    case Outcome::StreamBrokeOff:
        return streamWriteErrorText();
    case Outcome::WriteFailed:
    case Outcome::OriginalKept:
        return QString::fromUtf8("Файл не найден или имеет аттрибуты \"Только чтение\". Если "
                                 "файл всё же надо переписать, измените его аттрибуты и "
                                 "повторите попытку.");
    case Outcome::Busy:
        return QString::fromUtf8("Файл сейчас записывает другая копия программы. Повторите "
                                 "попытку позже.");
    case Outcome::NoBackup:
        return QString::fromUtf8("Не удалось сохранить резервную копию файла в папке %1 (%2). "
                                 "Файл не изменён.")
            .arg(QDir::toNativeSeparators(backupPath),
                 InOutError::fromErrno(errorNumber).message());
    }
    Q_UNREACHABLE();
}

QString PageWriteResult::backupMessage() const
{
    return QString::fromUtf8("Исходное содержимое файла сохранено в %1")
        .arg(QDir::toNativeSeparators(backupPath));
}

} // namespace tovrell
