#include "Core/CancellationToken.h"

#include <QTimer>

void CancellationToken::cancel() {
    m_cancelled = true;
    m_wakeup.notify();
}

QCoro::Task<> CancellationToken::sleep(std::chrono::milliseconds duration) {
    if (m_cancelled)
        co_return;
    // A timer left over from an earlier sleep must not end this one.
    const int generation = ++m_sleepGeneration;
    QTimer::singleShot(duration, Qt::PreciseTimer, this, [this, generation] {
        if (generation == m_sleepGeneration)
            m_wakeup.notify();
    });
    co_await m_wakeup.wait();
}
