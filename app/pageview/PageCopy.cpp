// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageview/PageCopy.h"

#include "pageview/PageSource.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>
#include <utility>

namespace tovrell::gui {

namespace {

// How long one turn reads and decodes: well within what the eye takes for a window answering.
constexpr qint64 TurnNanoseconds = 8'000'000;

} // namespace

PageCopy::PageCopy(const PageSource &source, qint64 from, qint64 to, QObject *parent)
    : QObject(parent), m_source(source), m_from(from), m_to(to)
{
    m_text.reserve(qMax(qint64(0), to - from));
}

void PageCopy::start()
{
    continueCopy();
}

void PageCopy::continueCopy()
{
    QElapsedTimer turn;
    turn.start();
    while (m_from < m_to && turn.nsecsElapsed() < TurnNanoseconds)
        m_from = m_source.appendText(m_text, m_from, m_to);
    if (m_from < m_to) {
        QTimer::singleShot(0, this, &PageCopy::continueCopy);
        return;
    }
    QApplication::clipboard()->setText(std::exchange(m_text, QString()));
    emit finished();
}

} // namespace tovrell::gui
