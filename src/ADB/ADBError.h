#pragma once

#include "Core/AppError.h"

#include <QString>

// Errors of the device bridge.
class ADBError : public AppErrorOf<ADBError> {
public:
    enum class Kind { executionFailed, parseFailed, adbNotFound, noDevice };

    static ADBError executionFailed(const QString& message) { return {Kind::executionFailed, message}; }
    static ADBError parseFailed(const QString& message) { return {Kind::parseFailed, message}; }
    static ADBError adbNotFound() { return {Kind::adbNotFound, {}}; }
    static ADBError noDevice() { return {Kind::noDevice, {}}; }

    Kind kind() const { return m_kind; }
    // The payload of executionFailed / parseFailed; empty for the other kinds.
    const QString& message() const { return m_message; }

    bool operator==(const ADBError& other) const {
        return m_kind == other.m_kind && m_message == other.m_message;
    }

private:
    ADBError(Kind kind, const QString& message);

    Kind m_kind;
    QString m_message;
};
