// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace tovrell::gui {

class PageSource;

// Copies a stretch of a page to the clipboard without holding the window: the text is read and
// decoded a few pieces at a time from the event loop, and handed to the clipboard whole once it
// is complete. A stretch that takes little time is copied before start() returns. Deleting the
// copy abandons it and leaves the clipboard as it was.
class PageCopy : public QObject
{
    Q_OBJECT

public:
    // `source` must outlive the copy.
    PageCopy(const PageSource &source, qint64 from, qint64 to, QObject *parent = nullptr);

    void start();
    bool isFinished() const { return m_from >= m_to; }

signals:
    // The clipboard holds the text.
    void finished();

private:
    // Reads on for a turn of the event loop's worth of time, then hands the text to the
    // clipboard or asks for another turn.
    void continueCopy();

    const PageSource &m_source;
    qint64 m_from;
    qint64 m_to;
    QString m_text;
};

} // namespace tovrell::gui
