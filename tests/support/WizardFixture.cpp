// SPDX-License-Identifier: GPL-3.0-or-later
#include "WizardFixture.h"

#include "FileFixtures.h"
#include "KilledWrite.h"
#include "PageJob.h"
#include "encoding/TextEncoding.h"
#include "pageview/PageView.h"
#include "safewrite/SafeFileWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <algorithm>

using namespace tovrell::gui;

QByteArray largeBody(qsizetype size)
{
    const QByteArray line = "<p>\xD1\xF2\xF0\xEE\xEA\xE0 of a large page</p>\r\n";
    return "<body>\r\n" + line.repeated(size / line.size());
}

void WizardFixture::setUp()
{
    // tearDown() clears the backup folder, which must be the test's own, never the user's.
    QVERIFY2(!qgetenv("HOME").isEmpty() && qgetenv("HOME") == qgetenv("TOVRELL_TEST_HOME"),
             "run the window's tests in a home of their own: "
             "bash tests/support/own-home.sh TEST (CTest does)");
    QVERIFY2(QApplication::doubleClickInterval() < QTest::mouseDoubleClickInterval,
             "clicks one after another would be taken for double clicks");
    m_answerDir = std::make_unique<QTemporaryDir>();
    m_workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_answerDir->isValid() && m_workDir->isValid());
    m_dialogs = std::make_unique<FakeUserDialogs>();
    reopenWindow();
}

void WizardFixture::reopenWindow()
{
    m_form.reset();
    m_form = std::make_unique<TForm1>(*m_dialogs, tovrell::AnswerFiles(m_answerDir->path()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void WizardFixture::tearDown()
{
    m_form.reset();
    m_dialogs.reset();
    // A test may have taken the write permission away; give it back so the folder can go.
    for (const QString &path : {m_workDir->path(), m_answerDir->path()})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_workDir.reset();
    m_answerDir.reset();
    QDir(tovrell::SafeFileWriter::defaultBackupFolder()).removeRecursively();
}

// The step whose panel is shown, or 0 when not exactly one is.
int WizardFixture::visibleStep() const
{
    int shown = 0;
    for (int step = 1; step <= 11; ++step) {
        if (!control<QWidget>(QStringLiteral("Panel%1").arg(step))->isHidden()) {
            if (shown != 0)
                return 0;
            shown = step;
        }
    }
    return shown;
}

// A click as a person makes it. Qt Test stamps each click a double-click interval of its own
// (500 ms) after the one before, longer than the system's (400 ms), so clicking Next after Next
// in one place is never taken for a double click; the clock never falls behind real time, so
// no click is taken for one made before its step appeared.
void WizardFixture::click(const QString &name)
{
    auto *button = control<QAbstractButton>(name);
    QVERIFY2(button->isVisible(), qPrintable(name + QStringLiteral(" is not on screen")));
    m_clock.now();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    waitForPageWork();
}

// The page is read (step 1, Done), written (Create new, Apply) and put back on worker threads;
// the window shows the outcome when the work is done, and may start the next piece then (Apply
// after putting the page back). Returns as soon as no work is left and the window has taken
// every outcome, handling no more events than that takes: what the window does next (a preview
// still filling) is still to come.
void WizardFixture::waitForPageWork()
{
    const QList<PageJob *> jobs = m_form->findChildren<PageJob *>();
    QVERIFY(jobs.size() >= 2); // the window's, and the remaining pages' step's once it is built
    for (;;) {
        const auto running = std::find_if(jobs.begin(), jobs.end(),
                                          [](const PageJob *job) { return job->isRunning(); });
        if (running == jobs.end())
            return;
        QSignalSpy finished(*running, &PageJob::finished);
        QVERIFY(finished.wait(60000));
    }
}

// Types any text, Cyrillic included, one key at a time; "\n" is the Enter key.
void WizardFixture::typeText(const QString &name, const QString &text)
{
    auto *widget = control<QWidget>(name);
    QVERIFY2(widget->isVisible(), qPrintable(name + QStringLiteral(" is not on screen")));
    for (const QChar character : text) {
        if (character == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
}

void WizardFixture::typeOver(const QString &name, const QString &text)
{
    auto *widget = control<QWidget>(name);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    typeText(name, text);
}

void WizardFixture::pressKey(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(control<QWidget>(name), key, modifiers);
}

// What the page view shows, copied out as a person would (Ctrl+A, Ctrl+C), as the page's bytes.
QByteArray WizardFixture::pageViewBytes()
{
    auto *view = control<PageView>(ControlName::PageView);
    if (!view->isVisible())
        return QByteArray("<page view not shown>");
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    if (!QTest::qWaitFor([view] { return !view->isCopying(); }, 30000))
        return QByteArray("<copy not finished>");
    return tovrell::TextEncoding::windows1251().encode(QApplication::clipboard()->text());
}

void WizardFixture::chooseTarget(const QString &path)
{
    auto *field = control<QLineEdit>(ControlName::LabeledEdit1);
    field->clear();
    typeText(ControlName::LabeledEdit1, path);
}

// Through the real clipboard and Ctrl+V, as a person pastes.
void WizardFixture::paste(const QString &name, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QCOMPARE(QApplication::clipboard()->text(), text);
    auto *widget = control<QWidget>(name);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// Return pressed and released on the focused control at the given time stamp, as a window
// system stamps it.
void WizardFixture::pressReturnAt(int timestamp, bool autoRepeat)
{
    m_clock.waitUntil(timestamp);
    QWidget *focused = m_form->focusWidget();
    QVERIFY(focused);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                    autoRepeat);
    press.setTimestamp(ulong(timestamp));
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                      autoRepeat);
    release.setTimestamp(ulong(timestamp + 1));
    QApplication::sendEvent(m_form->focusWidget(), &release);
    waitForPageWork();
}

// The left button pressed at `position` in the window at `timestamp` and released `held` ms
// later, each sent through the window system's way in once the clock has reached its time.
void WizardFixture::clickAt(const QPoint &position, int timestamp, int held)
{
    QWindow *window = m_form->windowHandle();
    const QPointF global = window->mapToGlobal(position);
    m_clock.waitUntil(timestamp);
    qt_handleMouseEvent(window, position, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, {}, timestamp);
    m_clock.waitUntil(timestamp + held);
    qt_handleMouseEvent(window, position, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, {}, timestamp + held);
    waitForPageWork();
}

// Next on the current step, typing the standard answer over what it holds first when asked to.
void WizardFixture::pressNext(bool typeAnswers)
{
    switch (visibleStep()) {
    case 1:
        click(ControlName::BitBtn2);
        break;
    case 2:
        if (typeAnswers)
            typeOver(ControlName::LabeledEdit2, TitleAnswer);
        click(ControlName::BitBtn3);
        break;
    case 3:
        if (typeAnswers)
            typeOver(ControlName::Memo1, DescriptionAnswer);
        click(ControlName::BitBtn5);
        break;
    case 4:
        if (typeAnswers)
            typeOver(ControlName::Memo2, KeywordsAnswer);
        click(ControlName::BitBtn7);
        break;
    case 5:
        if (typeAnswers)
            click(ControlName::RadioButton2);
        click(ControlName::BitBtn9);
        break;
    case 6:
        if (typeAnswers) {
            typeOver(ControlName::LabeledEdit3, AuthorAnswer);
            typeOver(ControlName::LabeledEdit4, EmailAnswer);
        }
        click(ControlName::BitBtn11);
        break;
    case 7:
        if (typeAnswers)
            typeOver(ControlName::Edit1, RefreshAnswer);
        click(ControlName::BitBtn13);
        break;
    case 8:
        if (typeAnswers)
            click(ControlName::RadioButton6);
        click(ControlName::BitBtn15);
        break;
    case 9:
        click(ControlName::BitBtn17);
        break;
    default:
        QFAIL("no Next on this step");
    }
}

void WizardFixture::openFixturePageAt(int step)
{
    fixtures::writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(step);
}

void WizardFixture::goToStep(int step, bool typeAnswers)
{
    while (visibleStep() < step) {
        const int before = visibleStep();
        pressNext(typeAnswers);
        QVERIFY2(visibleStep() > before, qPrintable(QStringLiteral("stuck on step %1: %2")
                                                        .arg(before)
                                                        .arg(m_dialogs->errors.join('|'))));
    }
    QCOMPARE(visibleStep(), step);
}

void WizardFixture::interruptWriteOf(const QString &path)
{
    QVERIFY2(killWriteHalfway(path), qPrintable(path));
}
