// SPDX-License-Identifier: GPL-3.0-or-later
// The application's one catch: what the standard error box shows, and that an error ends the
// handler that threw it.
#include "Errors.h"
#include "FakeUserDialogs.h"
#include "StandardErrorHandler.h"
#include "TestMain.h"

#include <QTest>
#include <stdexcept>

using namespace tovrell::gui;

// Each slot runs in declaration order. The data slots feed one row at a time into their namesake,
// and the last slot builds its own handler on a fresh set of fake dialogs.
class TestStandardErrorHandler : public QObject
{
    Q_OBJECT

private slots:
    void errorTextGetsFullStop_data();
    void errorTextGetsFullStop();
    void errorHandlerStopsTheHandler();
};

// withFullStop adds a stop after a letter or digit in any script, and leaves the text alone after
// punctuation, a closing parenthesis or a hyphen. An empty string stays empty rather than becoming
// ".".
void TestStandardErrorHandler::errorTextGetsFullStop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "File not found"
                            << "File not found.";
    QTest::newRow("digit") << "I/O error 13"
                           << "I/O error 13.";
    QTest::newRow("Cyrillic") << "Ошибка"
                              << "Ошибка.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("closing parenthesis") << "failed (disk)"
                                         << "failed (disk)";
    QTest::newRow("hyphen") << "a -"
                            << "a -";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStandardErrorHandler::errorTextGetsFullStop()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QCOMPARE(StandardErrorHandler::withFullStop(text), shown);
}

// Three runs on one handler: the first throw skips the assignment to `rest`, the second shows the
// exception's own text with a stop added, and the empty lambda adds nothing. Exactly two error
// texts reach the fake, in the order thrown.
void TestStandardErrorHandler::errorHandlerStopsTheHandler()
{
    FakeUserDialogs dialogs;
    StandardErrorHandler handler(dialogs);
    bool rest = false;
    handler.run([&] {
        // The number 5 is expected to come out as the box text "File access denied.", as the
        // comparison below requires.
        throw tovrell::InOutError(5);
        rest = true;
    });
    handler.run([] { throw std::runtime_error("Out of memory"); });
    handler.run([] {});

    QVERIFY(!rest);
    QCOMPARE(dialogs.errors, (QStringList{QStringLiteral("File access denied."),
                                          QStringLiteral("Out of memory.")}));
}

TEST_MAIN(TestStandardErrorHandler, None)
#include "tst_standarderrorhandler.moc"
