// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <cstdio>

namespace testmain {

namespace {

// One registered test: what it needs around it (the kind of application object) and a factory that
// makes a fresh test object when the test is run.
struct RegisteredTest
{
    Application application = Application::None;
    std::function<std::unique_ptr<QObject>()> make;
};

// A function-local static, so a registerTest() call from a static initialiser in any file finds
// the map already built, whatever order the files are initialised in.
QMap<QString, RegisteredTest> &registeredTests()
{
    static QMap<QString, RegisteredTest> tests;
    return tests;
}

// QMap keeps its keys sorted, so the names are listed in order; 2 is the exit code for a bad
// command line.
int usage(const char *program)
{
    std::fprintf(stderr, "Usage: %s TEST [Qt Test's arguments]\nTests:", program);
    for (const QString &name : registeredTests().keys())
        std::fprintf(stderr, " %s", qPrintable(name));
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

bool registerTest(const char *sourceFile, Application application,
                  std::function<std::unique_ptr<QObject>()> make)
{
    // The key is the file's base name: "tests/core/tst_applyhead.cpp" becomes "tst_applyhead". A
    // second file with the same name replaces the first.
    registeredTests().insert(QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName(),
                             {application, std::move(make)});
    return true;
}

} // namespace testmain

using namespace testmain;

int main(int argc, char *argv[])
{
    if (argc < 2 || !registeredTests().contains(QString::fromLocal8Bit(argv[1])))
        return usage(argv[0]);
    const RegisteredTest test = registeredTests().value(QString::fromLocal8Bit(argv[1]));
    // Qt Test reads the arguments after the test's name as a test program's own.
    argv[1] = argv[0];
    ++argv;
    --argc;
    // These are declared before the test object, so it is destroyed first while its application
    // still exists.
    std::unique_ptr<QApplication> widgets;
    std::unique_ptr<QCoreApplication> core;
    switch (test.application) {
    case Application::None:
        break;
    case Application::Core:
        core = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case Application::Widgets:
        widgets = std::make_unique<QApplication>(argc, argv);
        widgets->setAttribute(Qt::AA_Use96Dpi, true);
        break;
    }
    const std::unique_ptr<QObject> object = test.make();
    return QTest::qExec(object.get(), argc, argv);
}
