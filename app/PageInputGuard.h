#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QInputEvent;
class QWidget;

// Keeps input aimed at one page from acting on the page that replaces it under the pointer or
// the keyboard focus. The buttons of a part of the window just shown ignore presses made within
// the double-click interval of the input that showed it, and presses made while that input was
// still being handled (queued before the part was shown). A held key's repeats press no button.
class PageInputGuard : public QObject
{
    Q_OBJECT

public:
    explicit PageInputGuard(QObject *parent = nullptr);

    // Guards the buttons inside `area`.
    void watch(QWidget *area);
    // `area` (a page, or a button shown in place of others) has just been shown in answer to
    // the input now being handled.
    void shown(QWidget *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isTooEarly(const QObject *button, const QInputEvent *press) const;

    // The last input that reached a guarded button: its time stamp (0 when unknown, as for
    // input made by a program) and when it arrived here.
    quint64 m_lastInputStamp = 0;
    QElapsedTimer m_lastInputArrival;

    QPointer<QWidget> m_shownArea;
    quint64 m_shownByStamp = 0; // the time stamp of the input that showed it
    qint64 m_handlingTime = 0;  // ms from that input's arrival until the area was shown
};
