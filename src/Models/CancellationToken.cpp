#include "Models/CancellationToken.h"

#include <QTimer>

#include <QCoro/QCoroSignal>

void CancellationToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

QCoro::Task<> CancellationToken::sleep(std::chrono::milliseconds duration)
{
    if (m_cancelled)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // Restarting at 0 ms makes the pending wait end at the next turn of the event loop.
    connect(this, &CancellationToken::cancelled, &timer, [&timer] { timer.start(0); });
    timer.start(duration);
    co_await qCoro(&timer, &QTimer::timeout);
}
