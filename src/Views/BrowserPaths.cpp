/*
 * Hands the panes' parent folder question to the shared path rules.
 */
#include "Views/BrowserPaths.h"

#include "Core/PhonePath.h"

QString BrowserPaths::parentAndroidPath(const QString& path) {
    return PhonePath::browsingParent(path);
}
