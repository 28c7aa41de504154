#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class AppState;
class CancellationToken;

// A window's start-up work: list the local folder, find the phone, then poll it every 3 seconds
// (3 s after the previous refresh ended) until `cancellation` is cancelled. A sleep cut short by
// cancellation is followed by one last refresh. Ends early if the state is destroyed.
QCoro::Task<> runStartupSequence(AppState* state, std::shared_ptr<CancellationToken> cancellation);
