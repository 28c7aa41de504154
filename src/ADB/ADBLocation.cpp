// Where adb is found, and the environment every adb child gets.
#include "ADB/ADBClient.h"
#include "Core/BundleInfo.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

} // namespace

std::optional<QString> ADBClient::bundledADBPath() {
    const QString adbInFolder = QStringLiteral("platform-tools/adb");
    const auto resources = BundleInfo::resourcesPath();
    const auto sourceResources = BundleInfo::sourceResourcesPath();
    const std::optional<QString> candidates[] = {
        BundleInfo::resourcePath(QStringLiteral("adb"), QStringLiteral("platform-tools")),
        resources ? std::optional(*resources + QLatin1Char('/') + adbInFolder) : std::nullopt,
        sourceResources ? std::optional(*sourceResources + QLatin1Char('/') + adbInFolder) : std::nullopt,
    };
    for (const auto& candidate : candidates)
        if (candidate && isExecutableFile(*candidate))
            return candidate;
    return std::nullopt;
}

std::optional<QString> ADBClient::resolveADBPath() {
    if (auto bundled = bundledADBPath())
        return bundled;
    const QString knownPlaces[] = {
        QStringLiteral("/opt/homebrew/bin/adb"),
        QStringLiteral("/usr/local/bin/adb"),
        QDir::homePath() + QStringLiteral("/Library/Android/sdk/platform-tools/adb"),
        QStringLiteral("/Users/Shared/Android/sdk/platform-tools/adb"),
    };
    for (const QString& place : knownPlaces)
        if (isExecutableFile(place))
            return place;
    // The first adb on our children's PATH, found without starting `which`: every query and copy
    // asks, and a child process each time cost more than a small copy.
    for (const QString& folder :
         augmentedEnvironment().value(QStringLiteral("PATH")).split(QLatin1Char(':'))) {
        // An empty or relative entry names the current folder, which can be any folder at all:
        // an adb there is never run.
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QString candidate = folder + QStringLiteral("/adb");
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

QProcessEnvironment ADBClient::augmentedEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList folders{QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")};
    if (auto bundled = bundledADBPath())
        folders.prepend(QFileInfo(*bundled).path());
    folders.append(environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("PATH"), folders.join(QLatin1Char(':')));
    return environment;
}
