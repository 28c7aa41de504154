/*
 * Builds the error's display text from its kind and value: a path gets a prefix, while a
 * listFailed message is passed through unchanged.
 */
#include "Mac/MacFileError.h"

namespace {

QString describe(MacFileError::Kind kind, const QString& value) {
    switch (kind) {
    case MacFileError::Kind::notFound:
        return QStringLiteral("Folder not found: ") + value;
    case MacFileError::Kind::notDirectory:
        return QStringLiteral("Not a folder: ") + value;
    case MacFileError::Kind::listFailed:
        return value;
    }
    return value;
}

} // namespace

MacFileError::MacFileError(Kind kind, const QString& value)
    : KindedError(kind, value, describe(kind, value)) {}
