/*
 * Runs the first listing and the polling loop as one coroutine. The state may be destroyed during
 * any wait, so the pointer is tested before each further use.
 */
#include "State/StartupSequence.h"

#include "Core/CancellationToken.h"
#include "State/AppState.h"

#include <chrono>

using namespace std::chrono_literals;

QCoro::Task<> runStartupSequence(AppState* state, std::shared_ptr<CancellationToken> cancellation) {
    QPointer<AppState> self(state);
    co_await state->browseMac(state->macPath());
    if (!self)
        co_return;
    co_await state->refreshDevice(true);
    while (self && !cancellation->isCancelled()) {
        co_await cancellation->sleep(3s);
        if (!self)
            co_return;
        co_await self->refreshDevice(false);
    }
}
