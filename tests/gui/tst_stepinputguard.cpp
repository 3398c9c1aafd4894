// SPDX-License-Identifier: GPL-3.0-or-later
// The guard that keeps input meant for one page from acting on the next, with real time stamps:
// what it holds back, and that every other press acts.
#include "TestMain.h"
#include "controls/StepInputGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace tovrell::gui;

namespace {

// Where the handler that showed the second page was still running.
constexpr int HandlerTime = 50;
// Comfortably after the page appeared, even on a slow machine, yet within the double-click
// interval.
constexpr int Soon = HandlerTime + 150;

} // namespace

class TestStepInputGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pressAfterPageShown_data();
    void pressAfterPageShown();
    void doubleClickStaysOnFirstButton_data();
    void doubleClickStaysOnFirstButton();
    void keysOnWritingButton_data();
    void keysOnWritingButton();

private:
    // Page 1's button pressed and released at `stamp`; its handler takes HandlerTime ms and
    // then shows page 2 in its place.
    void moveOnAt(quint64 stamp);
    // A press and release of the left button on `button`, at `position` in it.
    void click(QPushButton *button, quint64 stamp, QPoint position = QPoint(10, 10));
    void key(QPushButton *button, Qt::Key key, quint64 stamp, bool autoRepeat = false);

    std::unique_ptr<QWidget> m_window;
    QWidget *m_page1 = nullptr;
    QWidget *m_page2 = nullptr;
    QPushButton *m_next1 = nullptr;
    QPushButton *m_next2 = nullptr; // in the place of m_next1
    QPushButton *m_write = nullptr; // writes the user's page
    StepInputGuard *m_guard = nullptr;
};

void TestStepInputGuard::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(500, 100);
    m_page1 = new QWidget(m_window.get());
    m_page2 = new QWidget(m_window.get());
    m_next1 = new QPushButton(QStringLiteral("Next"), m_page1);
    m_next2 = new QPushButton(QStringLiteral("Next"), m_page2);
    m_write = new QPushButton(QStringLiteral("Apply"), m_page2);
    for (QPushButton *button : {m_next1, m_next2, m_write}) {
        button->resize(200, 30);
        button->setAutoDefault(true); // Enter presses the button that has the focus
    }
    m_write->move(250, 0);
    m_page2->hide();
    m_guard = new StepInputGuard(m_window.get());
    m_guard->watch(m_page1);
    m_guard->watch(m_page2);
    m_guard->watchWrites(m_write);
    connect(m_next1, &QPushButton::clicked, this, [this] {
        QTest::qWait(HandlerTime);
        m_page1->hide();
        m_page2->show();
        m_guard->shown(m_page2);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestStepInputGuard::cleanup()
{
    m_window.reset();
}

void TestStepInputGuard::moveOnAt(quint64 stamp)
{
    click(m_next1, stamp);
    QVERIFY(m_page2->isVisible());
}

void TestStepInputGuard::click(QPushButton *button, quint64 stamp, QPoint position)
{
    const QPointF local(position);
    const QPointF global = button->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    press.setTimestamp(stamp);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(stamp);
    QApplication::sendEvent(button, &release);
}

void TestStepInputGuard::key(QPushButton *button, Qt::Key key, quint64 stamp, bool autoRepeat)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    press.setTimestamp(stamp);
    QApplication::sendEvent(button, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    release.setTimestamp(stamp);
    QApplication::sendEvent(button, &release);
}

void TestStepInputGuard::pressAfterPageShown_data()
{
    QTest::addColumn<qint64>("after"); // ms after the press that showed the page
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<bool>("acts");

    QTest::newRow("made while the page was being shown")
        << qint64(HandlerTime / 2) << true << false;
    QTest::newRow("soon after it appeared") << qint64(Soon) << true << true;
    QTest::newRow("stamped before the press that showed it: another clock")
        << qint64(-5000) << true << true;
    QTest::newRow("not stamped") << qint64(0) << false << true;
}

// A press made before its page was on screen was meant for the page before; every press made
// after it appeared acts. The second press is elsewhere in the window: no double click.
void TestStepInputGuard::pressAfterPageShown()
{
    QFETCH(qint64, after);
    QFETCH(bool, stamped);
    QFETCH(bool, acts);
    const quint64 start = 1000000;
    moveOnAt(start);
    QSignalSpy clicked(m_write, &QPushButton::clicked);

    click(m_write, stamped ? start + after : 0);
    QCOMPARE(clicked.count(), acts ? 1 : 0);
}

void TestStepInputGuard::doubleClickStaysOnFirstButton_data()
{
    QTest::addColumn<qint64>("after"); // ms from the first press to the second
    QTest::addColumn<int>("distance"); // pixels between them
    QTest::addColumn<bool>("acts");

    const qint64 interval = QApplication::doubleClickInterval();
    QTest::newRow("double click") << qint64(Soon) << 0 << false;
    QTest::newRow("double click, a pixel apart") << qint64(Soon) << 1 << false;
    QTest::newRow("after the double-click interval") << interval + 50 << 0 << true;
    QTest::newRow("soon after, far away") << qint64(Soon) << 100 << true;
}

// The second press of a double click that began on another button is part of that double click;
// a press that is no double click acts.
void TestStepInputGuard::doubleClickStaysOnFirstButton()
{
    QFETCH(qint64, after);
    QFETCH(int, distance);
    QFETCH(bool, acts);
    const quint64 start = 1000000;
    moveOnAt(start);
    QSignalSpy clicked(m_next2, &QPushButton::clicked);

    click(m_next2, start + after, QPoint(10 + distance, 10));
    QCOMPARE(clicked.count(), acts ? 1 : 0);
    // A third press in quick succession is part of the double click too.
    click(m_next2, start + after + 100, QPoint(10 + distance, 10));
    QCOMPARE(clicked.count(), acts ? 2 : 0);
}

void TestStepInputGuard::keysOnWritingButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<qint64>("after"); // ms after the page appeared
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("acts");

    const qint64 interval = QApplication::doubleClickInterval();
    QTest::newRow("Enter soon after") << int(Qt::Key_Return) << qint64(150) << false << false;
    QTest::newRow("Space soon after") << int(Qt::Key_Space) << qint64(150) << false << false;
    QTest::newRow("Enter after the interval")
        << int(Qt::Key_Return) << interval + 200 << false << true;
    QTest::newRow("a held key's repeat") << int(Qt::Key_Return) << interval * 3 << true << false;
}

// The button that writes the page takes no key made within the double-click interval after it
// appeared; a held key's repeat presses no button at all.
void TestStepInputGuard::keysOnWritingButton()
{
    QFETCH(int, key);
    QFETCH(qint64, after);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, acts);
    const quint64 start = 1000000;
    moveOnAt(start);
    QSignalSpy written(m_write, &QPushButton::clicked);
    m_write->setFocus();

    // The page appeared at least HandlerTime after the press that showed it.
    this->key(m_write, Qt::Key(key), start + HandlerTime + after, autoRepeat);
    QCOMPARE(written.count(), acts ? 1 : 0);

    // Other buttons take such keys.
    QSignalSpy next(m_next2, &QPushButton::clicked);
    this->key(m_next2, Qt::Key(key), start + HandlerTime + after + 1, autoRepeat);
    QCOMPARE(next.count(), autoRepeat ? 0 : 1);
}

TEST_MAIN(TestStepInputGuard, Widgets)
#include "tst_stepinputguard.moc"
