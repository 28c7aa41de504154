#pragma once

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// The pool on which all blocking bridge work runs. Large enough that a hung adb holding a
// thread cannot starve the listings, copies and searches that run beside it.
QThreadPool& bridgePool();

// Runs blocking work off the GUI thread. Keep the returned future in a named local before
// co_await-ing it: GCC 12 destroys lambda captures twice when the lambda sits inside the
// co_await expression.
template <typename Function> auto runInBackground(Function&& function)
{
    return QtConcurrent::run(&bridgePool(), std::forward<Function>(function));
}
