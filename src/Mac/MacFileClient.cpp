// The local operations beyond path arithmetic and listing: free space, new folders, and the
// desktop's services.
#include "Mac/MacFileClient.h"

#include "Core/TextRules.h"
#include "Platform/DesktopServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// A path that holds a name listed from bytes that are not UTF-8: on its way to the system it would
// turn into another name, so nothing is done with it.
bool namesAnotherFile(const QString& path) {
    return ADBClient::hasUndecodableBytes(path);
}

} // namespace

std::optional<qint64> MacFileClient::availableBytes(const QString& path) {
    if (namesAnotherFile(path))
        return std::nullopt;
    struct statvfs volume;
    if (::statvfs(QFile::encodeName(resolvePath(path)).constData(), &volume) != 0)
        return std::nullopt;
    qint64 bytes = 0;
    if (__builtin_mul_overflow(volume.f_bavail, volume.f_frsize, &bytes))
        return std::nullopt;
    return bytes;
}

bool MacFileClient::ignoresCase(const QString& folder) {
    const QString resolved = resolvePath(folder);
    if (namesAnotherFile(resolved))
        return false;
    // No name already there can be relied on (the folder may be empty): a hidden file of our own
    // is looked up in another case, and removed again.
    QTemporaryFile probe(appendPathComponent(resolved, QStringLiteral(".pellora-case-XXXXXX")));
    if (!probe.open())
        return false;
    const QString otherCase =
        appendPathComponent(resolved, QFileInfo(probe.fileName()).fileName().toUpper());
    struct stat own {};
    struct stat other {};
    return ::lstat(QFile::encodeName(probe.fileName()).constData(), &own) == 0 &&
           ::lstat(QFile::encodeName(otherCase).constData(), &other) == 0 && own.st_dev == other.st_dev &&
           own.st_ino == other.st_ino;
}

QString MacFileClient::createFolder(const QString& name, const QString& parent) {
    if (!ADBClient::isPlainName(name))
        throw FileSystemError::invalidFolderName(name);
    const QString path = appendPathComponent(resolvePath(parent), name);
    if (namesAnotherFile(path))
        throw FileSystemError::fromErrno(EILSEQ);
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw FileSystemError::fromErrno(errno);
    return path;
}

void MacFileClient::open(const QString& path) {
    if (namesAnotherFile(path))
        return;
    DesktopServices::instance().openUrl(QUrl::fromLocalFile(resolvePath(path)));
}

std::optional<QString> MacFileClient::chooseFolder(const std::optional<QString>& startingAt) {
    FolderChooserRequest request{QStringLiteral("Choose"), QStringLiteral("Choose a Mac folder"),
                                 std::nullopt};
    if (startingAt)
        request.startingFolder = resolvePath(*startingAt);
    return DesktopServices::instance().chooseFolder(request);
}

void MacFileClient::revealInFinder(const QString& path) {
    if (namesAnotherFile(path))
        return;
    DesktopServices::instance().revealInFileManager(QUrl::fromLocalFile(resolvePath(path)));
}

void MacFileClient::copyPath(const QString& path) {
    if (namesAnotherFile(path))
        return;
    DesktopServices::instance().setClipboardText(resolvePath(path));
}
