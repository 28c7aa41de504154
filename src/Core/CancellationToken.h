#pragma once

#include "Core/Wakeup.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>

// A cancellable task handle for work that runs on the GUI thread: cancel() is seen by every
// later isCancelled() check and cuts a pending sleep short.
class CancellationToken : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel();
    // Returns after the duration, or soon after cancel() (before or during the wait).
    QCoro::Task<> sleep(std::chrono::milliseconds duration);

private:
    bool m_cancelled = false;
    int m_sleepGeneration = 0;
    Wakeup m_wakeup{this};
};
