// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageWriteResult.h"

#include "Errors.h"

#include <QDir>
#include <cerrno>

namespace tovrell {

// Only the outcome and path are set; backupPath, errorNumber and unreadable keep their defaults
// until a caller sets them.
PageWriteResult PageWriteResult::of(Outcome outcome, const QString &path)
{
    PageWriteResult result;
    result.outcome = outcome;
    result.path = path;
    return result;
}

QString PageWriteResult::message() const
{
    // Every outcome has a case that returns, so the end is reached only by a value outside the
    // enum.
    switch (outcome) {
    case Outcome::Written:
        // A successful write has no error text: the result is an empty string.
        return QString();
    case Outcome::UnreadablePage:
        return unreadableEncodingMessage(unreadable);
    case Outcome::CannotOpen:
        return cannotOpenFileText(path);
    case Outcome::CannotCreate:
        return cannotCreateFileText(path);
    case Outcome::StreamBrokeOff:
        return streamWriteErrorText();
    case Outcome::WriteFailed:
    // WriteFailed and OriginalKept share this text; for OriginalKept, backupMessage gives the
    // second text, the one that names the backup.
    case Outcome::OriginalKept:
        return QString::fromUtf8("Файл не найден или имеет аттрибуты \"Только чтение\". Если "
                                 "файл всё же надо переписать, измените его аттрибуты и "
                                 "повторите попытку.");
    case Outcome::Busy:
        return QString::fromUtf8("Файл сейчас записывает другая копия программы. Повторите "
                                 "попытку позже.");
    case Outcome::NoBackup:
        // EPERM selects the shared-folder text plus a note that the file is unchanged. Any other
        // errno is shown through InOutError's message beside the folder.
        if (errorNumber == EPERM)
            return sharedBackupFolderMessage(backupPath) +
                   QString::fromUtf8(" Файл не изменён: его копию нельзя оставить там, где её "
                                     "могут изменить другие.");
        return QString::fromUtf8("Не удалось сохранить резервную копию файла в папке %1 (%2). "
                                 "Файл не изменён.")
            .arg(QDir::toNativeSeparators(backupPath),
                 InOutError::fromErrno(errorNumber).message());
    case Outcome::Changed:
        return QString::fromUtf8("Файл %1 был изменён другой программой после того, как мастер "
                                 "его прочитал. Чтобы не потерять эти изменения, файл не "
                                 "записан.")
            .arg(QDir::toNativeSeparators(path));
    case Outcome::ChangedMidway:
        return QString::fromUtf8("Файл %1 был изменён другой программой, пока мастер его "
                                 "записывал. Чтобы не потерять эти изменения, запись "
                                 "остановлена, и в файле может остаться лишь часть нового текста. "
                                 "Его прежнее содержимое сохранено в %2.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backupPath));
    case Outcome::BackupGone:
        // A vanished backup reuses the cannot-open text, naming the backup's path rather than the
        // page's.
        return cannotOpenFileText(backupPath);
    case Outcome::BackupDamaged:
        return QString::fromUtf8("Резервная копия %1 файла %2 повреждена, и файл из неё не "
                                 "восстановлен. Копия сохранена.")
            .arg(QDir::toNativeSeparators(backupPath), QDir::toNativeSeparators(path));
    case Outcome::ChangedSinceWrite:
        return QString::fromUtf8("Файл %1 был изменён после прерванной записи и не восстановлен, "
                                 "чтобы не потерять эти изменения. Его прежнее содержимое "
                                 "сохранено в %2.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backupPath));
    case Outcome::Unverifiable:
        return QString::fromUtf8("Запись файла %1 прервала прежняя версия программы, и проверить, "
                                 "не изменён ли файл после этого, нельзя. Файл не восстановлен; "
                                 "его прежнее содержимое сохранено в %2.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backupPath));
    }
    // Each enumerator returns above, so this line is reached only by a value outside the enum.
    Q_UNREACHABLE();
}

QString sharedBackupFolderMessage(const QString &folder)
{
    // The folder is named in the platform's form. message() puts its own note about the file after
    // this text for NoBackup with EPERM.
    return QString::fromUtf8("Папка резервных копий %1 принадлежит не только Вам: в неё могут "
                             "писать другие пользователи.")
        .arg(QDir::toNativeSeparators(folder));
}

QString PageWriteResult::backupMessage() const
{
    // The outcome is not checked here, so the text means something only when backupPath has been
    // set.
    return QString::fromUtf8("Исходное содержимое файла сохранено в %1")
        .arg(QDir::toNativeSeparators(backupPath));
}

} // namespace tovrell
