#include "Models/CoalescedReload.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {

// A burst of small copies is shown a few times a second rather than once per copy: back-to-back
// listings of the folder being written made each small copy about a quarter slower.
constexpr std::chrono::milliseconds burstInterval{100};

} // namespace

CoalescedReload::CoalescedReload(QObject* context, std::function<QCoro::Task<>()> reload)
    : m_context(context)
    , m_reload(std::move(reload))
    , m_ended(context) {}

void CoalescedReload::request() {
    m_due = true;
    if (m_running)
        return;
    m_running = true;
    run();
}

QCoro::Task<> CoalescedReload::run() {
    // This object dies with its context: after a suspension only the context tells if it lives.
    const QPointer<QObject> context = m_context;
    while (m_due) {
        m_due = false;
        const auto started = std::chrono::steady_clock::now();
        co_await m_reload();
        if (!context)
            co_return;
        const auto now = std::chrono::steady_clock::now();
        if (m_due && now < started + burstInterval) {
            co_await QCoro::sleepFor(
                std::chrono::ceil<std::chrono::milliseconds>(started + burstInterval - now));
            if (!context)
                co_return;
        }
    }
    m_running = false;
    m_ended.notify();
}

QCoro::Task<> CoalescedReload::settled() {
    const QPointer<QObject> context = m_context;
    while (m_running) {
        co_await m_ended.wait();
        if (!context)
            co_return;
    }
}
