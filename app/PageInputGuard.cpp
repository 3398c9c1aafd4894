#include "PageInputGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isActivatingKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}

} // namespace

PageInputGuard::PageInputGuard(QObject *parent) : QObject(parent) {}

void PageInputGuard::watch(QWidget *area)
{
    const QList<QAbstractButton *> buttons = area->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons)
        button->installEventFilter(this);
}

void PageInputGuard::shown(QWidget *area)
{
    m_shownArea = area;
    m_shownByStamp = m_lastInputStamp;
    m_handlingTime = m_lastInputArrival.isValid() ? m_lastInputArrival.elapsed() : 0;
}

bool PageInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isTooEarly(watched, static_cast<QInputEvent *>(event)))
            return true;
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isActivatingKey(key->key()) && (key->isAutoRepeat() || isTooEarly(watched, key)))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    m_lastInputStamp = static_cast<QInputEvent *>(event)->timestamp();
    m_lastInputArrival.start();
    return false;
}

// The age of a press is measured from the input that showed the area. Input comes in the order
// it was made, so a press stamped before that input is stamped by another clock (as programs
// that make input may do), and like input without a time stamp it is not held back.
bool PageInputGuard::isTooEarly(const QObject *button, const QInputEvent *press) const
{
    if (!m_shownArea || m_shownByStamp == 0 || press->timestamp() == 0)
        return false;
    const auto *widget = static_cast<const QWidget *>(button);
    if (widget != m_shownArea && !m_shownArea->isAncestorOf(widget))
        return false;
    const qint64 age = qint64(press->timestamp() - m_shownByStamp);
    return age >= 0 && age < qMax<qint64>(QApplication::doubleClickInterval(), m_handlingTime);
}
