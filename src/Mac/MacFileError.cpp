#include "Mac/MacFileError.h"

MacFileError::MacFileError(Kind kind, const QString& value)
    : m_kind(kind)
    , m_value(value) {
    m_what = description().toUtf8();
}

QString MacFileError::description() const {
    switch (m_kind) {
    case Kind::notFound:
        return QStringLiteral("Folder not found: ") + m_value;
    case Kind::notDirectory:
        return QStringLiteral("Not a folder: ") + m_value;
    case Kind::listFailed:
        return m_value;
    }
    return m_value;
}
