// SPDX-License-Identifier: GPL-3.0-or-later
// Input made at a person's pace, and input meant for one step, in the real window: every
// press a person makes on purpose acts, a double click or a held key moves one step.
#include "TestMain.h"
#include "WindowTest.h"

class TestWizardInput : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void doubleClickActsOnOneStep_data();
    void doubleClickActsOnOneStep();
    void clicksAtAPersonsPaceEachAct();
    void enterAtAPersonsPaceEachActs();
    void heldEnterActsOnce();
    void keyHeldAsTheWindowSystemRepeatsIt_data();
    void keyHeldAsTheWindowSystemRepeatsIt();
    void quickEnterOnApplyWritesNothing();
};

void TestWizardInput::doubleClickActsOnOneStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("underPointerAfter");
    QTest::addColumn<int>("stepAfter");

    QTest::newRow("Done, then Apply in its place") << 9 << "BitBtn17"
                                                   << "BitBtn19" << 11;
    QTest::newRow("Next of step 1, then Next of step 2") << 1 << "BitBtn2"
                                                         << "BitBtn3" << 2;
    QTest::newRow("Next of step 6, then Next of step 7") << 6 << "BitBtn11"
                                                         << "BitBtn13" << 7;
    QTest::newRow("Back of step 9, then Back of step 8") << 9 << "BitBtn18"
                                                         << "BitBtn16" << 8;
}

// A double click as the window system delivers it: the first click moves on, the second lands
// on the button now under the pointer and does nothing. A click half a second later acts.
void TestWizardInput::doubleClickActsOnOneStep()
{
    QFETCH(int, step);
    QFETCH(QString, button);
    QFETCH(QString, underPointerAfter);
    QFETCH(int, stepAfter);

    openFixturePageAt(step);
    auto *first = control<QWidget>(button);
    auto *second = control<QWidget>(underPointerAfter);
    const QPoint centre = first->mapTo(m_form.get(), first->rect().center());
    QVERIFY(second->geometry().contains(second->parentWidget()->mapFrom(m_form.get(), centre)));

    m_clock.now();
    QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {}, centre);
    waitForPageWork();

    QCOMPARE(visibleStep(), stepAfter);
    QVERIFY(second->isVisible());
    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    if (stepAfter == 11)
        QCOMPARE(tovrell::TextEncoding::windows1251().encode(
                     memoText(control<QPlainTextEdit>(ControlName::Memo4))),
                 StandardHead);

    m_clock.now();
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, centre);
    waitForPageWork();
    QVERIFY(visibleStep() != stepAfter || readFile(workPath("page.htm")) != FixturePage);
}

// Four clicks on Next at a person's pace, each held 150 ms and begun 450 ms after the one
// before: each moves one page, however soon after the page appeared it comes.
void TestWizardInput::clicksAtAPersonsPaceEachAct()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    auto *next = control<QWidget>(ControlName::BitBtn2);
    const QPoint centre = next->mapTo(m_form.get(), next->rect().center());
    const int start = m_clock.now() + 10;
    for (int press = 0; press < 4; ++press)
        clickAt(centre, start + press * 450, 150);

    QCOMPARE(visibleStep(), 5);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 5"));
}

// Enter on Next, then Enter again 250 ms later on the Done that took the focus: two steps.
void TestWizardInput::enterAtAPersonsPaceEachActs()
{
    openFixturePageAt(8);
    click(ControlName::RadioButton6);
    control<QWidget>(ControlName::BitBtn15)->setFocus();
    const int start = m_clock.now() + 10;
    pressReturnAt(start);
    QCOMPARE(visibleStep(), 9);
    QCOMPARE(m_form->focusWidget(), control<QWidget>(ControlName::BitBtn17));

    pressReturnAt(start + 250);

    QCOMPARE(visibleStep(), 11);
}

// A held Enter moves one page: its repeats press nothing.
void TestWizardInput::heldEnterActsOnce()
{
    openFixturePageAt(3);
    control<QWidget>(ControlName::BitBtn5)->setFocus();
    const int start = m_clock.now() + 10;
    pressReturnAt(start);
    for (int repeat = 1; repeat <= 20; ++repeat)
        pressReturnAt(start + 500 + repeat * 33, true);

    QCOMPARE(visibleStep(), 4);
}

void TestWizardInput::keyHeldAsTheWindowSystemRepeatsIt_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");

    QTest::newRow("Enter in step 1's path field") << 1 << "LabeledEdit1" << int(Qt::Key_Return);
    QTest::newRow("Enter in step 6's e-mail field") << 6 << "LabeledEdit4" << int(Qt::Key_Return);
    QTest::newRow("Enter on step 2's Next, the memo after it")
        << 2 << "BitBtn3" << int(Qt::Key_Return);
    QTest::newRow("Space on step 6's Next") << 6 << "BitBtn11" << int(Qt::Key_Space);
}

// A key held 1.5 s as an X server repeats it after 660 ms, every 40 ms: each repeat a release and
// a new press at the same time stamp, which the toolkit may leave unmarked. It moves one step, and
// types nothing into the step it moved to.
void TestWizardInput::keyHeldAsTheWindowSystemRepeatsIt()
{
    QFETCH(int, step);
    QFETCH(QString, focus);
    QFETCH(int, key);

    openFixturePageAt(step);
    control<QWidget>(focus)->setFocus();
    const QString description = control<QPlainTextEdit>(ControlName::Memo1)->toPlainText();
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    const auto send = [&](QEvent::Type type, int stamp) {
        m_clock.waitUntil(stamp);
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(ulong(stamp));
        QApplication::sendEvent(m_form->focusWidget(), &event);
        waitForPageWork();
    };
    const int start = m_clock.now() + 10;
    send(QEvent::KeyPress, start);
    for (int at = start + 660; at < start + 1500; at += 40) {
        send(QEvent::KeyRelease, at);
        send(QEvent::KeyPress, at);
    }
    send(QEvent::KeyRelease, start + 1500);

    QCOMPARE(visibleStep(), step + 1);
    QCOMPARE(control<QPlainTextEdit>(ControlName::Memo1)->toPlainText(), description);
}

// Enter, Enter on Done: the second Enter, on Apply, writes no page nobody has read. An Enter
// once the double-click interval has passed writes it.
void TestWizardInput::quickEnterOnApplyWritesNothing()
{
    openFixturePageAt(9);
    control<QWidget>(ControlName::BitBtn17)->setFocus();
    const int start = m_clock.now() + 10;
    pressReturnAt(start);
    QCOMPARE(visibleStep(), 11);
    control<QWidget>(ControlName::BitBtn19)->setFocus();

    pressReturnAt(start + 150);

    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QVERIFY(control<QWidget>(ControlName::BitBtn19)->isVisible());

    pressReturnAt(start + 150 + QApplication::doubleClickInterval());
    QCOMPARE(readFile(workPath("page.htm")), StandardHead + FixtureKept);
    QVERIFY(control<QWidget>(ControlName::BitBtn21)->isVisible());
}

TEST_MAIN(TestWizardInput, Widgets)
#include "tst_wizardinput.moc"
