#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <utility>
#include <vector>

// Lets coroutines on the GUI thread wait until notify() is called; one notify() wakes every
// waiter. Waiters are resumed from the event loop, never inside notify(), so a notifier never
// runs a waiter's code re-entrantly; when the context object is destroyed a pending resume is
// dropped. A waiter may be woken once more than it was notified, so it re-checks its condition
// after every wait.
class Wakeup {
public:
    explicit Wakeup(QObject* context)
        : m_context(context)
    {
    }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    auto wait()
    {
        struct Awaiter {
            Wakeup& wakeup;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { wakeup.m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

    void notify()
    {
        if (m_waiters.empty())
            return;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                // Taken first: a resumed waiter may wait again, or end the context's life.
                const QPointer<QObject> context = m_context;
                for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
                    if (!context)
                        return;
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::vector<std::coroutine_handle<>> m_waiters;
};
