#pragma once

#include "Core/AppError.h"

#include <QString>

// Errors of a local folder listing, with the texts the Mac pane shows.
class MacFileError : public AppErrorOf<MacFileError> {
public:
    enum class Kind { notFound, notDirectory, listFailed };

    // `path` is the resolved path.
    static MacFileError notFound(const QString& path) { return {Kind::notFound, path}; }
    static MacFileError notDirectory(const QString& path) { return {Kind::notDirectory, path}; }
    // `message` is the system's own description of why the folder could not be read.
    static MacFileError listFailed(const QString& message) { return {Kind::listFailed, message}; }

    Kind kind() const { return m_kind; }
    // The path of notFound / notDirectory, the message of listFailed.
    const QString& value() const { return m_value; }

    bool operator==(const MacFileError& other) const {
        return m_kind == other.m_kind && m_value == other.m_value;
    }

private:
    MacFileError(Kind kind, const QString& value);

    Kind m_kind;
    QString m_value;
};
