#pragma once

#include "Core/AppError.h"

#include <QString>

// An error of the file system itself, in the system's own words ("File exists", "Permission
// denied").
class FileSystemError : public AppErrorOf<FileSystemError> {
public:
    // `code` is an errno value.
    static FileSystemError fromErrno(int code);
    // A folder name that would leave its parent folder or be cut short on its way to the system.
    static FileSystemError invalidFolderName(const QString& name);

    // The errno value; EINVAL for an invalid folder name.
    int code() const { return m_code; }

    bool operator==(const FileSystemError& other) const {
        return m_code == other.m_code && description() == other.description();
    }

private:
    FileSystemError(int code, const QString& description);

    int m_code;
};
