// Device-wide search by file name: one find below a root, then the hits' details by stat.
#include "ADB/ADBClient.h"
#include "Core/FreshIds.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

constexpr qsizetype statBatchSize = 40;
// Half of what the phone's shell takes in one command, leaving room for everything around the paths.
constexpr qsizetype statBatchBytes = 64 * 1024;

// Removed from a query so that it can stand between single quotes as a plain -iname pattern.
constexpr QStringView removedFromQuery = u"'\"\\*?[]{};|&$`<>!()\n\r\t";

bool hasAtLeastTwoCharacters(const QString& text) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    return characters.toNextBoundary() != -1 && characters.toNextBoundary() != -1;
}

bool isHiddenOrEmptyName(const QString& name) {
    return name.isEmpty() || name.startsWith(QLatin1Char('.'));
}

// No empty, "." or ".." part in the path below the root, and no NUL, which no name holds.
bool isPlainPathBelow(QStringView below) {
    if (below.contains(QChar(0)))
        return false;
    for (QStringView part : below.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

std::optional<QDateTime> parseEpochSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Beyond this, milliseconds no longer fit the date type.
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e14)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC);
}

} // namespace

QString ADBClient::sanitizeSearchQuery(const QString& query) {
    QString cleaned = trimWhitespaceAndNewlines(query);
    cleaned.removeIf([](QChar c) { return removedFromQuery.contains(c); });
    return trimWhitespaceAndNewlines(cleaned);
}

QStringList ADBClient::parseFindOutput(const QString& output, const QString& root) {
    // A name that holds a line feed splits into two lines; the half that does not start with the
    // root is dropped, and so is a path with a "." or ".." part, which find never prints.
    const QString prefix = PhonePath::folderPrefix(root);
    QStringList paths;
    QSet<QString> seen;
    for (QStringView line : splitNameLineViews(output)) {
        if (!line.startsWith(prefix))
            continue;
        const QString path = normalizePath(line.toString());
        if (path == root || seen.contains(path) || isHiddenOrEmptyName(PhonePath::lastComponent(path)) ||
            !isPlainPathBelow(QStringView(path).sliced(prefix.size())))
            continue;
        seen.insert(path);
        paths.append(path);
    }
    return paths;
}

QList<FileItem> ADBClient::search(const QString& serial, const QString& root, const QString& query,
                                  int limit) {
    const QString cleaned = sanitizeSearchQuery(query);
    if (!hasAtLeastTwoCharacters(cleaned))
        return {};
    const QString normalizedRoot = normalizePath(root);
    requireEncodablePath(normalizedRoot);
    const QString command =
        QStringLiteral("find -L ") + shellQuote(normalizedRoot) + QStringLiteral(" -iname '*") + cleaned +
        QStringLiteral("*' 2>/dev/null | head -n ") + QString::number(limit) + QStringLiteral("; true");
    const QStringList paths = parseFindOutput(runShell(serial, {command}), normalizedRoot);

    const QHash<QString, SearchMetadata> details = fetchSearchMetadata(serial, paths);
    const QList<QUuid> ids = freshIds(paths.size());
    QList<FileItem> items;
    items.reserve(paths.size());
    for (const QString& path : paths) {
        FileItem item;
        item.id = ids[items.size()];
        item.name = displayText(PhonePath::lastComponent(path));
        item.path = path;
        if (const auto found = details.constFind(path); found != details.cend()) {
            item.isDirectory = found->isDirectory;
            if (!item.isDirectory)
                item.sizeBytes = found->sizeBytes;
            item.modifiedAt = found->modifiedAt;
        }
        items.append(item);
    }
    sortInListingOrder(items);
    return items;
}

QHash<QString, ADBClient::SearchMetadata> ADBClient::fetchSearchMetadata(const QString& serial,
                                                                         const QStringList& paths) {
    QHash<QString, SearchMetadata> details;
    const auto runBatch = [&](const QString& quotedPaths) {
        const QString command =
            QStringLiteral("stat -c '%n|%F|%s|%Y' ") + quotedPaths + QStringLiteral(" 2>/dev/null; true");
        try {
            details.insert(parseSearchMetadata(runShell(serial, {command})));
        } catch (const ADBError& error) {
            // A phone that stopped answering fails the search; a batch it refused only loses details.
            if (isCutAnswer(error))
                throw;
        }
    };
    // stat would be handed another name than the phone's: such a hit shows without details.
    QStringList named = paths;
    named.removeIf([](const QString& path) { return hasUndecodableBytes(path); });
    for (const QString& batch : quotedWordRuns(named, statBatchSize, statBatchBytes))
        runBatch(batch);
    return details;
}

QHash<QString, ADBClient::SearchMetadata> ADBClient::parseSearchMetadata(const QString& statOutput) {
    QHash<QString, SearchMetadata> details;
    for (const QStringView line : splitNameLineViews(statOutput)) {
        const QString trimmed = trimWhitespaceAndNewlines(line);
        if (trimmed.isEmpty())
            continue;
        // Name, type, size, time: the name is all but the last three fields, as it may hold "|".
        const QStringList fields = trimmed.split(QLatin1Char('|'));
        const qsizetype n = fields.size();
        if (n < 4)
            continue;
        const QString name = fields.first(n - 3).join(QLatin1Char('|'));
        if (trimWhitespaceAndNewlines(name).isEmpty())
            continue;
        SearchMetadata record;
        record.isDirectory = fields[n - 3].toLower().contains(QLatin1String("directory"));
        record.sizeBytes = parseDecimal(fields[n - 2]);
        record.modifiedAt = parseEpochSeconds(fields[n - 1]);
        details.insert(normalizePath(name), record);
    }
    return details;
}
