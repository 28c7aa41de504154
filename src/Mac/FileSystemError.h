#pragma once

#include <QException>
#include <QString>

// An error of the file system itself, in the system's own words ("File exists", "Permission
// denied"). Derives from QException so that it crosses QFuture boundaries intact.
class FileSystemError : public QException {
public:
    // `code` is an errno value.
    static FileSystemError fromErrno(int code);
    // A folder name that would leave its parent folder or be cut short on its way to the system.
    static FileSystemError invalidFolderName(const QString& name);

    // The errno value; EINVAL for an invalid folder name.
    int code() const { return m_code; }
    // The text shown to the user.
    const QString& description() const { return m_description; }

    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    FileSystemError* clone() const override { return new FileSystemError(*this); }

    bool operator==(const FileSystemError& other) const {
        return m_code == other.m_code && m_description == other.m_description;
    }

private:
    FileSystemError(int code, const QString& description);

    int m_code;
    QString m_description;
    QByteArray m_what;
};
