// The path rule and the path arithmetic of the local side.
#include "Mac/MacFileClient.h"

#include <QDir>

QString MacFileClient::resolvePath(const QString& path) {
    QString expanded = path;
    if (path == u"~" || path.startsWith(u"~/"))
        expanded = QDir::homePath() + path.mid(1);
    QString cleaned = QDir::cleanPath(expanded);
    // cleanPath keeps ".." above the root; the root is its own parent.
    while (cleaned.startsWith(u"/../"))
        cleaned.remove(0, 3);
    if (cleaned == u"/..")
        return QStringLiteral("/");
    return cleaned;
}

QString MacFileClient::appendPathComponent(const QString& folder, const QString& name) {
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString MacFileClient::parentPath(const QString& path) {
    const QString resolved = resolvePath(path);
    const qsizetype slash = resolved.lastIndexOf(u'/');
    if (slash < 0)
        return resolved;
    if (slash == 0)
        return QStringLiteral("/");
    return resolved.left(slash);
}
