/*
 * Answers fixed facts about the application from values compiled in, and finds its resource folder
 * at run time. The folder comes from an override if one is set, otherwise from places relative to
 * the executable, and single resources are looked up below it. The source tree's folder is offered
 * only when that search finds nothing and the program runs from its build folder. The override is
 * shared between threads and read and written under one mutex.
 */
#include "Core/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

QMutex overrideMutex;
std::optional<QString> resourcesOverride;

// A path that is missing or names a file gives nullopt. cleanPath resolves the ".." textually:
// "/opt/bin/../share/pellora" becomes "/opt/share/pellora".
std::optional<QString> existingFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return QDir::cleanPath(path);
    return std::nullopt;
}

// Asked from the bridge's worker threads for every adb call: worked out once, since Qt's own
// lookup keeps an unguarded cache. Needs the application object.
QString executableFolder() {
    static const QString folder = QCoreApplication::applicationDirPath();
    return folder;
}

} // namespace

std::optional<QString> BundleInfo::lookup(const QString& key) {
    static const QHash<QString, QString> info{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral(PELLORA_APPLICATION_ID)},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(PELLORA_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("NSHumanReadableCopyright"),
         QStringLiteral("Copyright \u00A9 2026 Pellora. All rights reserved.")},
    };
    const auto found = info.constFind(key);
    if (found == info.constEnd())
        return std::nullopt;
    return *found;
}

QString BundleInfo::value(const QString& key) {
    return lookup(key).value_or(QString());
}

std::optional<QString> BundleInfo::resourcesPath() {
    {
        QMutexLocker lock(&overrideMutex);
        // An override that names no existing folder ends the search with nullopt; the places
        // beside the executable are not tried.
        if (resourcesOverride)
            return existingFolder(*resourcesOverride);
    }
    // Must come before executableFolder, whose static would otherwise keep an empty path for the
    // rest of the process.
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QString executableDir = executableFolder();
#ifdef Q_OS_MACOS
    return existingFolder(executableDir + QStringLiteral("/../Resources"));
#else
    if (auto beside = existingFolder(executableDir + QStringLiteral("/Resources")))
        return beside;
    return existingFolder(executableDir + QStringLiteral("/../share/pellora"));
#endif
}

// Finds a folder as well as a file; nullopt means that either the resource folder or the entry is
// absent.
std::optional<QString> BundleInfo::resourcePath(const QString& name, const QString& subfolder) {
    const auto folder = resourcesPath();
    if (!folder)
        return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + subfolder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    return std::nullopt;
}

std::optional<QString> BundleInfo::sourceResourcesPath() {
    // Compared as text, so that an installed program never touches the tree it was built from.
    if (!QCoreApplication::instance() || resourcesPath())
        return std::nullopt;
    const QString executableDir = executableFolder();
    const QString buildDir = QStringLiteral(PELLORA_BUILD_DIR);
    // The added slash keeps siblings out: with a build folder "/src/build", "/src/build/bin"
    // matches and "/src/build-old" does not.
    if (executableDir != buildDir && !executableDir.startsWith(buildDir + QLatin1Char('/')))
        return std::nullopt;
    return QStringLiteral(PELLORA_SOURCE_RESOURCES_DIR);
}

// Passing nullopt brings back the search beside the executable; paths already handed out do not
// change.
void BundleInfo::setResourcesPathOverride(const std::optional<QString>& path) {
    QMutexLocker lock(&overrideMutex);
    resourcesOverride = path;
}
