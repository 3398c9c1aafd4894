// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <optional>

class QAbstractButton;
class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace tovrell::gui {

// Keeps input meant for one step of the wizard from acting on the step that replaces it, and lets
// every other press act, however soon it follows:
// - the second press of a double click whose first press went to another button (the double
//   click that began on Done and would land on Apply) is ignored;
// - a press or key made before its step was on screen (typed ahead while the handler before it
//   ran) is ignored, and so is a held key's repeat: a repeat never presses a button, and a key
//   held down since before the step appeared types nothing into it, however the window system
//   marks its repeats;
// - a button that writes the user's page ignores Enter and Space made within the double-click
//   interval after it appeared: Enter, Enter on Done must not write a page nobody has read.
// Time is read from the input's own time stamps; input without one is never held back.
class StepInputGuard : public QObject
{
    Q_OBJECT

public:
    explicit StepInputGuard(QObject *parent = nullptr);

    // Guards the buttons inside `area`, Enter in its one-line fields, which presses the step's
    // Next, and the keys held down while its inputs have the focus.
    void watch(QWidget *area);
    // `button` writes the user's page.
    void watchWrites(QAbstractButton *button);
    // `area` (a step, or a button shown in place of others) is on screen from now on.
    void shown(QWidget *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // For a held key's repeat (the window system may send one as a release and a new press with
    // the same time stamp, unmarked), the area that was on screen when the key went down; nothing
    // for a fresh press. `notes` records the press.
    std::optional<QWidget *> heldSince(const QKeyEvent *key, bool notes);
    bool ignoresPress(const QWidget *button, const QMouseEvent *press);
    bool ignoresKey(const QWidget *button, const QKeyEvent *key, bool repeat) const;
    bool ignoresEnterInField(const QWidget *field, const QKeyEvent *key, bool repeat) const;
    bool madeBeforeShown(const QWidget *button, quint64 stamp) const;
    bool isInShownArea(const QWidget *widget) const;
    // Keeps the time stamp of input that reached a guarded button and when it arrived: from
    // these, the input clock's "now".
    void noteInput(const QInputEvent *event);

    quint64 m_lastInputStamp = 0; // 0: no stamped input yet
    QElapsedTimer m_lastInputArrival;

    struct Press
    {
        quint64 stamp = 0;
        QPointF position;
        QPointer<const QWidget> button; // where the click that may be doubled went
        bool ignored = false;
    };
    Press m_lastPress;

    QPointer<QWidget> m_shownArea;
    quint64 m_shownByStamp = 0; // the input being handled when the area was shown
    quint64 m_shownAt = 0;      // in the input's clock; 0 when unknown
    QPointer<QAbstractButton> m_writeButton;

    // Keys down now, each with the area that was on screen when it was first pressed, and the
    // time stamp of its last press.
    struct HeldKey
    {
        QPointer<QWidget> area;
        quint64 lastStamp = 0;
    };
    QHash<int, HeldKey> m_heldKeys;
    int m_releasedKey = 0;    // the last key released, at that stamp: a press at the same stamp
    quint64 m_releasedAt = 0; // is its repeat
    HeldKey m_released;
};

} // namespace tovrell::gui
