/*
 * Works on phone paths purely as text, without asking whether they exist. browsingParent and
 * segments normalize their input first; the other helpers take the path as it stands, so a stray
 * trailing slash changes what isStorageRoot and lastComponent answer. Both names of the storage
 * are recognized, but one is not rewritten into the other.
 */
#include "Core/PhonePath.h"

#include "Core/TextRules.h"

QString PhonePath::storageRoot() {
    return QStringLiteral("/sdcard");
}

QString PhonePath::storageAlias() {
    return QStringLiteral("/storage/emulated/0");
}

QString PhonePath::normalize(const QString& path) {
    // Blanks at the end belong to the last name (a folder may be called "Music "), so only line
    // breaks and slashes go there; what is left then ends in neither, so a second pass changes nothing.
    qsizetype begin = 0;
    while (begin < path.size() && ADBClient::isWhitespaceOrNewline(path[begin]))
        ++begin;
    if (begin == path.size())
        return storageRoot();
    qsizetype end = path.size();
    // Stopping at one remaining character keeps "/" from becoming empty. "/sdcard/Music /" ends as
    // "/sdcard/Music ", its blank kept.
    while (end - begin >= 2 && (path[end - 1] == u'/' || ADBClient::isLineBreak(path[end - 1])))
        --end;
    return path.sliced(begin, end - begin);
}

bool PhonePath::isStorageRoot(const QString& path) {
    return path == storageRoot() || path == storageAlias();
}

QString PhonePath::join(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString PhonePath::folderPrefix(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Without a slash lastIndexOf gives -1, so the slice starts at 0 and returns the whole name. A
// path ending in "/" gives empty text.
QString PhonePath::lastComponent(const QString& path) {
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PhonePath::parentOf(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    QString parent = trimmed.left(slash);
    // Doubled slashes are dropped as well: "/a//b" is cut to "/a/" and then to "/a". For "/b"
    // nothing is left, which stands for the root.
    while (parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

QString PhonePath::browsingParent(const QString& path) {
    const QString normalized = normalize(path);
    if (isStorageRoot(normalized))
        return storageRoot();
    // Empty pieces are skipped, so "/sdcard//DCIM/Camera" goes up to "/sdcard/DCIM".
    QStringList pieces = normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() <= 1)
        return storageRoot();
    pieces.removeLast();
    return QLatin1Char('/') + pieces.join(QLatin1Char('/'));
}

QStringList AndroidPath::segments(const QString& path) {
    const QString internal = QStringLiteral("Internal Storage");
    const QString normalized = PhonePath::normalize(path);
    if (PhonePath::isStorageRoot(normalized))
        return {internal};
    // The pieces are for display: undecodable bytes are already replaced, so such a path cannot be
    // rebuilt from them.
    QStringList pieces = ADBClient::displayText(normalized).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The storage's two names, as the pieces of a path below it.
    static const QList<QStringList> prefixes{
        PhonePath::storageRoot().split(QLatin1Char('/'), Qt::SkipEmptyParts),
        PhonePath::storageAlias().split(QLatin1Char('/'), Qt::SkipEmptyParts)};
    for (const QStringList& prefix : prefixes) {
        // Whole pieces are compared, so "/sdcard2" is not taken for the storage, while
        // "/storage/emulated/0/DCIM" becomes "Internal Storage", "DCIM".
        if (pieces.size() >= prefix.size() && pieces.mid(0, prefix.size()) == prefix) {
            pieces.remove(0, prefix.size());
            pieces.prepend(internal);
            break;
        }
    }
    // A lone "/" has no pieces and still gets one segment.
    if (pieces.isEmpty())
        return {internal};
    return pieces;
}
