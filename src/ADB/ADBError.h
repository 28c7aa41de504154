#pragma once

#include "Core/AppError.h"

#include <QString>

enum class ADBErrorKind { executionFailed, parseFailed, adbNotFound, noDevice };

// Errors of the device bridge.
class ADBError : public KindedError<ADBError, ADBErrorKind> {
public:

    static ADBError executionFailed(const QString& message) { return {Kind::executionFailed, message}; }
    static ADBError parseFailed(const QString& message) { return {Kind::parseFailed, message}; }
    static ADBError adbNotFound() { return {Kind::adbNotFound, {}}; }
    static ADBError noDevice() { return {Kind::noDevice, {}}; }

    // The payload of executionFailed / parseFailed; empty for the other kinds.
    const QString& message() const { return detail(); }

private:
    ADBError(Kind kind, const QString& message);
};
