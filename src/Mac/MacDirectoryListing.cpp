#include "ADB/ADBClient.h"
#include "Core/FreshIds.h"
#include "Mac/MacFileClient.h"

#include <QFile>

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

QDateTime modificationTime(const struct stat& status) {
#if defined(Q_OS_DARWIN)
    const timespec& time = status.st_mtimespec;
#else
    const timespec& time = status.st_mtim;
#endif
    // UTC is cheap to build; the labels convert to local time.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

bool isMarkedHidden([[maybe_unused]] const struct stat& status) {
#if defined(UF_HIDDEN)
    return (status.st_flags & UF_HIDDEN) != 0;
#else
    return false;
#endif
}

MacFileError listFailed(int code) {
    return MacFileError::listFailed(FileSystemError::fromErrno(code).description());
}

} // namespace

QList<FileItem> MacFileClient::listDirectory(const QString& path) {
    const QString resolved = resolvePath(path);
    if (ADBClient::hasUndecodableBytes(resolved))
        throw MacFileError::listFailed(ADBClient::undecodableNameMessage(resolved));
    const QByteArray nativePath = QFile::encodeName(resolved);

    struct stat status;
    if (::stat(nativePath.constData(), &status) != 0)
        throw MacFileError::notFound(resolved);
    if (!S_ISDIR(status.st_mode))
        throw MacFileError::notDirectory(resolved);

    const std::unique_ptr<DIR, DirCloser> dir(::opendir(nativePath.constData()));
    if (!dir)
        throw listFailed(errno);
    const int dirFd = ::dirfd(dir.get());

    // One readdir and one lstat per entry: no per-entry object beyond the FileItem itself.
    QList<FileItem> items;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw listFailed(errno);
            break;
        }
        if (entry->d_name[0] == '.')
            continue;

        // A name that is not UTF-8 keeps its bytes in the path, so that it never names the file
        // whose name really is what the row shows; operations on it are refused.
        const QString name = ADBClient::decodePhoneText(entry->d_name);
        FileItem item;
        item.name = ADBClient::displayText(name);
        item.path = appendPathComponent(resolved, name);
        if (::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (isMarkedHidden(status))
                continue;
            item.isDirectory = S_ISDIR(status.st_mode);
            if (!item.isDirectory)
                item.sizeBytes = qint64(status.st_size);
            item.modifiedAt = modificationTime(status);
        } else {
            item.sizeBytes = 0;
        }
        items.append(std::move(item));
    }
    // One batch: an id asked of the system each took a third of a listing.
    const QList<QUuid> ids = freshIds(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].id = ids[i];
    ADBClient::sortInListingOrder(items);
    return items;
}
