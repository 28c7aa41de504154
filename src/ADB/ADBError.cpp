/*
 * Supplies the base class with an error's kind, raw payload and description: the payload itself
 * for failed runs and parses, fixed advice for the other two kinds.
 */
#include "ADB/ADBError.h"

namespace {

QString describe(ADBError::Kind kind, const QString& message) {
    switch (kind) {
    case ADBError::Kind::executionFailed:
    case ADBError::Kind::parseFailed:
        return message;
    case ADBError::Kind::adbNotFound:
        return QStringLiteral("Pellora\u2019s Android tools are missing. Please reinstall the app.");
    case ADBError::Kind::noDevice:
        return QStringLiteral("No Android device connected. Plug in your phone and turn on USB debugging.");
    }
    // Reached only by a value outside the four enumerators; without it such a call would end with
    // no return value.
    return message;
}

} // namespace

ADBError::ADBError(Kind kind, const QString& message)
    : KindedError(kind, message, describe(kind, message)) {}
