#pragma once

#include "Core/AppError.h"

#include <QString>

enum class MacFileErrorKind { notFound, notDirectory, listFailed };

// Errors of a local folder listing, with the texts the Mac pane shows.
class MacFileError : public KindedError<MacFileError, MacFileErrorKind> {
public:

    // `path` is the resolved path.
    static MacFileError notFound(const QString& path) { return {Kind::notFound, path}; }
    static MacFileError notDirectory(const QString& path) { return {Kind::notDirectory, path}; }
    // `message` is the system's own description of why the folder could not be read.
    static MacFileError listFailed(const QString& message) { return {Kind::listFailed, message}; }

    // The path of notFound / notDirectory, the message of listFailed.
    const QString& value() const { return detail(); }

private:
    MacFileError(Kind kind, const QString& value);
};
