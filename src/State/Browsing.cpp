#include "ADB/ADBClient.h"
#include "Core/BackgroundWork.h"
#include "Core/ByteCount.h"
#include "Core/CancellationToken.h"
#include "Mac/MacFileClient.h"
#include "Platform/Dialogs.h"
#include "State/AppState.h"
#include "State/ErrorText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <filesystem>

namespace {
// The longest file name the local file systems take (macOS and Linux alike), in bytes.
constexpr qsizetype maxFileNameBytes = 255;
} // namespace

QCoro::Task<> AppState::browseMac(QString path) {
    const QString resolved = MacFileClient::resolvePath(path);
    setMacPath(resolved);
    setMacSelectedIDs({});
    setMacBrowseError(std::nullopt);
    setIsLoadingMac(true);
    const quint64 request = ++m_macListingRequests;
    QPointer<AppState> self(this);

    auto listing = inBackground([resolved] { return MacFileClient::listDirectory(resolved); });
    auto items = co_await listing;
    // A newer listing of the pane decides what it shows, whichever ends last.
    if (!self || request != m_macListingRequests) {
        if (items.value)
            releaseInBackground(std::move(*items.value));
        co_return;
    }

    if (items.value) {
        setMacItems(*items.value);
        const auto available = MacFileClient::availableBytes(resolved);
        setMacAvailableLabel(available ? formatByteCount(*available) + QStringLiteral(" available")
                                       : QStringLiteral("\u2014"));
    } else {
        setMacItems({});
        setMacBrowseError(errorDescription(items.error));
        setMacAvailableLabel(QStringLiteral("\u2014"));
    }
    setIsLoadingMac(false);
}

QCoro::Task<> AppState::browseAndroid(QString path) {
    const QString normalized = ADBClient::normalizePath(path);
    setAndroidCurrentPath(normalized);
    setAndroidPathSegments(AndroidPath::segments(normalized));

    setAndroidSelectedIDs({});
    setAndroidSearchText(QString());
    setAndroidSearchResults({});
    setIsSearchingAndroid(false);
    if (m_androidSearchTask)
        m_androidSearchTask->cancel();
    setAndroidBrowseError(std::nullopt);

    for (const StorageShortcut& shortcut : m_shortcuts) {
        if (ADBClient::normalizePath(shortcut.path) == normalized) {
            setSelectedShortcutID(shortcut.id);
            break;
        }
    }

    const quint64 request = ++m_androidListingRequests;
    if (!m_device.isConnected) {
        setAndroidItems({});
        setAndroidBrowseError(QStringLiteral("Connect an Android device to browse storage."));
        // A listing still running would otherwise leave its loading flag on: its result is dropped.
        setIsLoadingAndroid(false);
        co_return;
    }

    setIsLoadingAndroid(true);
    const QString serial = m_device.id;
    QPointer<AppState> self(this);

    auto listing =
        inBackground([serial, normalized] { return ADBClient::listDirectory(serial, normalized); });
    auto items = co_await listing;
    if (!self || request != m_androidListingRequests) {
        if (items.value)
            releaseInBackground(std::move(*items.value));
        co_return;
    }

    if (items.value) {
        setAndroidItems(*items.value);
    } else {
        setAndroidItems({});
        setAndroidBrowseError(errorDescription(items.error));
    }
    setIsLoadingAndroid(false);
}

QString AppState::previewCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/davaderoro/previews");
}

QString AppState::previewFolderName(const QString& phonePath) {
    QString name = phonePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name[begin] == QLatin1Char('_'))
        ++begin;
    while (end > begin && name[end - 1] == QLatin1Char('_'))
        --end;
    name = name.sliced(begin, end - begin);
    // With every "/" gone the name is one path component; "." and ".." would still climb.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("root");
    // "_" stands for "/" here, so an "_" of a folder's own would give two phone paths one folder
    // ("/sdcard/a_b/c.jpg" and "/sdcard/a/b/c.jpg"), and opening one would replace the other's copy.
    const bool mayStandForAnotherPath =
        QStringView(phonePath).first(std::max<qsizetype>(phonePath.lastIndexOf(u'/'), 0)).contains(u'_');
    if (!mayStandForAnotherPath && QFile::encodeName(name).size() <= maxFileNameBytes)
        return name;
    // Such a name, or one too long for the file system, is a prefix and a digest of the whole path,
    // which keeps one folder per phone path.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(phonePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const qsizetype room = maxFileNameBytes - 1 - digest.size();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        const qsizetype more = QFile::encodeName(name.sliced(cut, next - cut)).size();
        if (bytes + more > room)
            break;
        bytes += more;
        cut = next;
    }
    return name.first(cut) + u'~' + digest;
}

namespace {

// Fetches a fresh preview copy of a phone file and returns where it is.
QString fetchPreview(const QString& serial, const FileItem& item) {
    namespace fs = std::filesystem;
    // Before anything is made or removed locally: such a path would stand for another file.
    ADBClient::requireEncodablePath(item.path);
    const QString folder =
        AppState::previewCacheFolder() + QLatin1Char('/') + AppState::previewFolderName(item.path);
    std::error_code error;
    fs::create_directories(fs::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        throw FileSystemError::fromErrno(error.value());
    // A listed name is one path component; anything else must not steer the copy elsewhere.
    const QString name = item.name;
    if (!ADBClient::isPlainName(name))
        throw FileSystemError::invalidFolderName(name);
    const QString localPath = folder + QLatin1Char('/') + name;
    fs::remove_all(fs::path(QFile::encodeName(localPath).toStdString()), error);
    if (error)
        throw FileSystemError::fromErrno(error.value());
    ADBClient::pull(serial, item.path, localPath, 0);
    return localPath;
}

} // namespace

QCoro::Task<> AppState::openAndroidFile(FileItem item) {
    if (item.isDirectory)
        co_return;
    if (!m_device.isConnected) {
        setAndroidBrowseError(QStringLiteral("Connect an Android device to open files."));
        co_return;
    }
    if (m_isOpeningAndroidFile)
        co_return;
    setIsOpeningAndroidFile(true);
    setAndroidBrowseError(std::nullopt);
    const QString serial = m_device.id;
    QPointer<AppState> self(this);

    auto fetch = inBackground([serial, item] { return fetchPreview(serial, item); });
    const auto localPath = co_await fetch;
    if (!self)
        co_return;

    if (localPath.value)
        MacFileClient::open(*localPath.value);
    else
        setAndroidBrowseError(errorDescription(localPath.error));
    setIsOpeningAndroidFile(false);
}

QCoro::Task<> AppState::createMacFolder() {
    QPointer<AppState> self(this);
    Dialogs::TextAlert alert{QStringLiteral("New Folder"),
                             QStringLiteral("Enter a name for the new folder:"),
                             {QStringLiteral("Create"), QStringLiteral("Cancel")},
                             QStringLiteral("New Folder"),
                             QSizeF(240, 24)};
    const Dialogs::TextAlertResponse response = co_await Dialogs::runTextAlert(std::move(alert));
    if (!self || response.buttonIndex != 0)
        co_return;
    const QString name = ADBClient::trimWhitespaceAndNewlines(response.text);
    if (name.isEmpty())
        co_return;
    try {
        MacFileClient::createFolder(name, m_macPath);
    } catch (...) {
        setMacBrowseError(errorDescription(std::current_exception()));
        co_return;
    }
    co_await browseMac(m_macPath);
}
