/*
 * Sorts captured errors by rethrowing them, since an exception_ptr cannot be inspected directly. A
 * null pointer gives false or an empty text.
 */
#include "State/ErrorText.h"

#include "ADB/ADBError.h"
#include "Core/AppError.h"

bool isBridgeError(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ADBError&) {
        return true;
    } catch (...) {
    }
    return false;
}

QString errorDescription(const std::exception_ptr& error) {
    if (!error)
        return {};
    // The first matching handler wins, so an AppError gives its description rather than what().
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unknown error occurred.");
}
