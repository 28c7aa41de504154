#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// The pool on which all blocking bridge work runs. Large enough that a hung adb holding a
// thread cannot starve the listings, copies and searches that run beside it.
QThreadPool& bridgePool();

// The result of background work, or what it threw.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs blocking work on the bridge pool and resumes the awaiting coroutine on its own thread
// with the outcome. Work that returns nothing yields std::monostate. Keep the returned task in a
// named local before co_await-ing it: GCC 12 destroys lambda captures twice when the lambda
// sits inside the co_await expression.
template <typename Function, typename Result = std::invoke_result_t<Function>,
          typename Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>>
QCoro::Task<Outcome<Value>> inBackground(Function function) {
    auto future = QtConcurrent::run(&bridgePool(), [function = std::move(function)]() -> Value {
        if constexpr (std::is_void_v<Result>) {
            function();
            return {};
        } else {
            return function();
        }
    });
    Outcome<Value> outcome;
    try {
        outcome.value = co_await future;
        // The future keeps a copy of its own until the watcher behind the wait is deleted later on
        // this thread; taken out now, what the work made is not taken apart there.
        if constexpr (!std::is_same_v<Value, std::monostate>)
            [[maybe_unused]] const Value stored = future.takeResult();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Lets go of a list, a long one on the bridge pool: taking apart a listing of many thousand
// entries costs the thread that lets go of it last about a millisecond, more than handing it on.
template <typename T> void releaseInBackground(QList<T> list) {
    constexpr qsizetype longList = 1'000;
    if (list.size() >= longList)
        bridgePool().start([list = std::move(list)] {});
}
