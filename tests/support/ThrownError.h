#pragma once

#include "ADB/ADBError.h"

#include <optional>

// The ADBError that `call` throws, or none when it returns.
template <typename Call> std::optional<ADBError> thrownError(Call call) {
    try {
        call();
    } catch (const ADBError& error) {
        return error;
    }
    return std::nullopt;
}
