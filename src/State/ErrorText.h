#pragma once

#include <QString>

#include <exception>

// The user-facing text of any error the bridge or the file system throws.
QString errorDescription(const std::exception_ptr& error);
// Whether the error is one of the device bridge's own.
bool isBridgeError(const std::exception_ptr& error);
