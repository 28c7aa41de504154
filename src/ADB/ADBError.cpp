#include "ADB/ADBError.h"

ADBError::ADBError(Kind kind, const QString& message)
    : m_kind(kind)
    , m_message(message) {
    m_what = description().toUtf8();
}

QString ADBError::description() const {
    switch (m_kind) {
    case Kind::executionFailed:
    case Kind::parseFailed:
        return m_message;
    case Kind::adbNotFound:
        return QStringLiteral("Pellora\u2019s Android tools are missing. Please reinstall the app.");
    case Kind::noDevice:
        return QStringLiteral("No Android device connected. Plug in your phone and turn on USB debugging.");
    }
    return m_message;
}
