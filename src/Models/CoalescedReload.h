#pragma once

#include "Models/Wakeup.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

// The reload of one pane after copies into it. Copies do not wait for it, and one reload runs at
// a time: the requests made while it runs share one more run after it (a burst of them no sooner
// than 100 ms after the previous start), so the pane is always listed after every copy that asked,
// without a listing per copy. Lives on the GUI thread.
class CoalescedReload {
public:
    CoalescedReload(QObject* context, std::function<QCoro::Task<>()> reload);
    CoalescedReload(const CoalescedReload&) = delete;
    CoalescedReload& operator=(const CoalescedReload&) = delete;

    void request();
    // Returns once no reload runs or is due; at once when the context is destroyed meanwhile.
    QCoro::Task<> settled();

private:
    QCoro::Task<> run();

    QPointer<QObject> m_context;
    std::function<QCoro::Task<>()> m_reload;
    bool m_running = false;
    bool m_due = false;
    Wakeup m_ended;
};
