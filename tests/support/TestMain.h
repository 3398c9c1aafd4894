// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <memory>

// The tests of the core share one program, and so do the window's (tests/support/TestMain.cpp):
// one build and one link for each instead of one for every test file. Each file registers its
// test class with TEST_MAIN in place of Qt Test's QTEST_MAIN, and CTest runs it by the file's
// name, the rest of the command line going to Qt Test as usual:
//
//     core_tests tst_applyhead [Qt Test's arguments]
namespace testmain {

// What the test needs around it, as Qt Test's three main macros give it.
enum class Application
{
    None,    // QTEST_APPLESS_MAIN
    Core,    // QTEST_GUILESS_MAIN
    Widgets, // QTEST_MAIN in a program with widgets: a QApplication at 96 dots per inch
};

// Registers the test class `make` makes under the name of the file `sourceFile`, without its
// folder and ending. Returns true, for a static initialiser.
bool registerTest(const char *sourceFile, Application application,
                  std::function<std::unique_ptr<QObject>()> make);

} // namespace testmain

#define TEST_MAIN(TestObject, application)                                                         \
    namespace {                                                                                    \
    const bool registered##TestObject =                                                            \
        ::testmain::registerTest(__FILE__, ::testmain::Application::application,                   \
                                 [] { return std::unique_ptr<QObject>(new TestObject); });         \
    }
