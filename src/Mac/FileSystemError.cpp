#include "Mac/FileSystemError.h"

#include <cerrno>
#include <system_error>

FileSystemError::FileSystemError(int code, const QString& description)
    : AppErrorOf(description)
    , m_code(code) {}

FileSystemError FileSystemError::fromErrno(int code) {
    // generic_category words errno values thread-safely (strerror is not), and the listing runs
    // on a pool thread.
    return {code, QString::fromLocal8Bit(std::generic_category().message(code))};
}

FileSystemError FileSystemError::invalidFolderName(const QString& name) {
    return {EINVAL, QStringLiteral("Not a valid folder name: ") + name};
}
