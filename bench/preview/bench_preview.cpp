// SPDX-License-Identifier: GPL-3.0-or-later
// Walks the wizard window (headless) and measures how long the window is held, in three parts,
// each in a file of its own: Apply on large pages (ApplyPart.cpp); Done on a 1 GB page, that page
// put back, and very long answers (HoldsPart.cpp); step 1 on pages with hostile 4 MiB heads
// (Step1Part.cpp). Every run is a child process of its own, this program started again with
// --child. It prints figures and checks no goal itself.
//
//   bench_preview [folder [apply|holds|step1]]   the pages are written to `folder`, else to a
//                                                 temporary folder; every part unless one is named

#include "WindowBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace previewbench;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child")) {
        if (args[2] == QLatin1String("wizard"))
            return runWizard(args[3]);
        if (args[2] == QLatin1String("done"))
            return runDone(args[3]);
        if (args[2] == QLatin1String("restore"))
            return runRestore(args[3]);
        if (args[2] == QLatin1String("step1"))
            return runStep1(args[3]);
        if (args[2] == QLatin1String("word") || args[2] == QLatin1String("words"))
            return runLongAnswer(args[2], args[3]);
        return runFloor(args[2], args[3]);
    }

    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    const QString part = args.size() > 2 ? args[2] : QString();
    QDir().mkpath(folder);
    const QString original = QDir(folder).filePath(QStringLiteral("original.htm"));
    const QString target = QDir(folder).filePath(QStringLiteral("page.htm"));
    if (part.isEmpty() || part == QLatin1String("apply"))
        measureApply(original, target);
    if (part.isEmpty() || part == QLatin1String("holds"))
        measureHolds(original, target);
    if (part.isEmpty() || part == QLatin1String("step1"))
        measureStep1(original, target);
    for (const QString &path : {original, target, target + QStringLiteral(".copy")})
        QFile::remove(path);
    return 0;
}
