// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/StepInputGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace tovrell::gui {

namespace {

bool isActivatingKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}

qint64 doubleClickInterval()
{
    return QApplication::doubleClickInterval();
}

// A press later than this after the key's last one, with no release seen between (it went to
// another window), is a new press: longer than any keyboard's delay before it repeats.
constexpr quint64 LongestRepeatGap = 1500;

} // namespace

StepInputGuard::StepInputGuard(QObject *parent) : QObject(parent) {}

void StepInputGuard::watch(QWidget *area)
{
    area->installEventFilter(this);
    const QList<QWidget *> widgets = area->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget))
            widget->installEventFilter(this);
    }
}

void StepInputGuard::watchWrites(QAbstractButton *button)
{
    m_writeButton = button;
}

void StepInputGuard::shown(QWidget *area)
{
    m_shownArea = area;
    m_shownByStamp = m_lastInputStamp;
    m_shownAt = m_lastInputStamp == 0 ? 0 : m_lastInputStamp + m_lastInputArrival.elapsed();
}

bool StepInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    bool repeat = false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const std::optional<QWidget *> since = heldSince(key, event->type() == QEvent::KeyPress);
        repeat = since.has_value();
        if (repeat && *since != m_shownArea) {
            key->accept(); // no shortcut either
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_released = m_heldKeys.take(key->key());
        m_releasedKey = key->key();
        m_releasedAt = key->timestamp();
        break;
    }
    default:
        break;
    }
    if (qobject_cast<const QLineEdit *>(watched)) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ignored =
            ignoresEnterInField(static_cast<const QWidget *>(watched), key, repeat);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            noteInput(key);
        return ignored;
    }
    if (!qobject_cast<const QAbstractButton *>(watched))
        return false;
    const auto *button = static_cast<const QWidget *>(watched);
    bool ignored = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        ignored = ignoresPress(button, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::KeyPress:
        ignored = ignoresKey(button, static_cast<QKeyEvent *>(event), repeat);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    noteInput(static_cast<QInputEvent *>(event));
    return ignored;
}

bool StepInputGuard::ignoresPress(const QWidget *button, const QMouseEvent *press)
{
    const quint64 stamp = press->timestamp();
    const QPointF position = press->globalPosition();
    // Qt may follow the second press of a double click with its own double-click event.
    if (press->type() == QEvent::MouseButtonDblClick && stamp == m_lastPress.stamp &&
        button == m_lastPress.button)
        return m_lastPress.ignored;
    const bool doubled = stamp != 0 && m_lastPress.button && m_lastPress.button != button &&
                         stamp >= m_lastPress.stamp &&
                         qint64(stamp - m_lastPress.stamp) < doubleClickInterval() &&
                         QLineF(position, m_lastPress.position).length() <=
                             QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if (doubled) {
        // The double click stays the first button's: a third press in quick succession is
        // part of it too.
        m_lastPress.stamp = stamp;
        m_lastPress.position = position;
        m_lastPress.ignored = true;
        return true;
    }
    m_lastPress = {stamp, position, button, madeBeforeShown(button, stamp)};
    return m_lastPress.ignored;
}

std::optional<QWidget *> StepInputGuard::heldSince(const QKeyEvent *key, bool notes)
{
    const quint64 stamp = key->timestamp();
    const auto held = m_heldKeys.constFind(key->key());
    std::optional<QWidget *> since;
    if (held != m_heldKeys.cend() && (stamp == 0 || stamp - held->lastStamp < LongestRepeatGap))
        since = held->area.data();
    else if (stamp != 0 && key->key() == m_releasedKey && stamp == m_releasedAt)
        since = m_released.area.data();
    else if (key->isAutoRepeat())
        since = nullptr; // held since before any area was watched
    if (notes)
        m_heldKeys.insert(key->key(), {since.value_or(m_shownArea.data()), stamp});
    return since;
}

bool StepInputGuard::ignoresKey(const QWidget *button, const QKeyEvent *key, bool repeat) const
{
    if (!isActivatingKey(key->key()))
        return false;
    if (repeat)
        return true;
    const quint64 stamp = key->timestamp();
    if (madeBeforeShown(button, stamp))
        return true;
    return button == m_writeButton && isInShownArea(button) && m_shownAt != 0 && stamp != 0 &&
           stamp >= m_shownAt && qint64(stamp - m_shownAt) < doubleClickInterval();
}

// Enter in a one-line field presses its step's Next: held, or typed ahead, it presses nothing.
bool StepInputGuard::ignoresEnterInField(const QWidget *field, const QKeyEvent *key,
                                         bool repeat) const
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    return repeat || madeBeforeShown(field, key->timestamp());
}

// Input comes in the order it was made, so a press stamped before the input that showed the
// area is stamped by another clock (as programs that make input may do): it is not held back.
bool StepInputGuard::madeBeforeShown(const QWidget *button, quint64 stamp) const
{
    return isInShownArea(button) && m_shownAt != 0 && stamp != 0 && stamp >= m_shownByStamp &&
           stamp < m_shownAt;
}

bool StepInputGuard::isInShownArea(const QWidget *widget) const
{
    return m_shownArea && (widget == m_shownArea || m_shownArea->isAncestorOf(widget));
}

void StepInputGuard::noteInput(const QInputEvent *event)
{
    if (event->timestamp() == 0)
        return;
    m_lastInputStamp = event->timestamp();
    m_lastInputArrival.start();
}

} // namespace tovrell::gui
