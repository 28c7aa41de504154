#pragma once

#include <QObject>

#include <coroutine>
#include <utility>

// Lets one coroutine on the GUI thread wait until notify() is called. The waiter is resumed
// from the event loop, never inside notify(), so a notifier never runs the waiter's code
// re-entrantly; when the context object is destroyed a pending resume is dropped. A waiter may
// be woken once more than it was notified, so it re-checks its condition after every wait.
// The wait yields false when the Wakeup itself is destroyed under a suspended waiter: the waiter
// is resumed then, so that its frame (and whoever awaits it) can end instead of being lost; it
// must then touch nothing of the owner.
class Wakeup {
public:
    explicit Wakeup(QObject* context)
        : m_context(context) {}
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    ~Wakeup() {
        if (auto waiter = std::exchange(m_waiter, {})) {
            m_destroyed = true;
            waiter.resume();
        }
    }

    auto wait() {
        struct Awaiter {
            Wakeup& wakeup;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { wakeup.m_waiter = handle; }
            bool await_resume() const noexcept { return !wakeup.m_destroyed; }
        };
        return Awaiter{*this};
    }

    void notify() {
        if (!m_waiter)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                if (auto waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::coroutine_handle<> m_waiter;
    bool m_destroyed = false;
};
