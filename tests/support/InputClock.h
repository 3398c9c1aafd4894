// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTest>

// Time stamps for test input that move with real time, as a window system's do. Qt Test stamps
// each click half a second after the one before, whatever the time; behind a handler slower
// than that (under a sanitizer, say), a click made after its page appeared would look as if it
// had been made before. now() moves Qt Test's clock on to real time when it lags, and never
// back, so the stamps of Qt Test's clicks and of the tests' own input share one clock.
class InputClock
{
public:
    InputClock() { m_real.start(); }

    // The stamp of input made now.
    int now()
    {
        const qint64 real = m_real.elapsed();
        m_offset = qMax(m_offset, qint64(QTest::lastMouseTimestamp) - real);
        QTest::lastMouseTimestamp = int(real + m_offset);
        return QTest::lastMouseTimestamp;
    }

    // Handles events until input stamped `timestamp` could be made.
    void waitUntil(int timestamp)
    {
        while (now() < timestamp)
            QTest::qWait(1);
    }

private:
    QElapsedTimer m_real;
    qint64 m_offset = 1; // no stamp is 0, which means "not stamped"
};
