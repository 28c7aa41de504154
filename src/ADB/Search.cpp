// Device-wide search by file name: one find below a root, then the hits' details by stat.
#include "ADB/ADBClient.h"
#include "Models/FreshIds.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

constexpr qsizetype statBatchSize = 40;

// Removed from a query so that it can stand between single quotes as a plain -iname pattern.
constexpr QStringView removedFromQuery = u"'\"\\*?[]{};|&$`<>!()\n\r\t";

bool hasAtLeastTwoCharacters(const QString& text) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    return characters.toNextBoundary() != -1 && characters.toNextBoundary() != -1;
}

QString lastComponent(const QString& path) {
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isHiddenOrEmptyName(const QString& name) {
    return name.isEmpty() || name.startsWith(QLatin1Char('.'));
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

QList<FileItem> ADBClient::search(const QString& serial, const QString& root, const QString& query,
                                  int limit) {
    const QString cleaned = sanitizeSearchQuery(query);
    if (!hasAtLeastTwoCharacters(cleaned))
        return {};
    const QString normalizedRoot = normalizePath(root);
    const QString command =
        QStringLiteral("find -L ") + shellQuote(normalizedRoot) + QStringLiteral(" -iname '*") + cleaned +
        QStringLiteral("*' 2>/dev/null | head -n ") + QString::number(limit) + QStringLiteral("; true");
    const QString output = runADB({QStringLiteral("-s"), serial, QStringLiteral("shell"), command});

    QStringList paths;
    QSet<QString> seen;
    for (const QString& line : splitLines(output)) {
        const QString path = normalizePath(trimWhitespaceAndNewlines(line));
        if (path == normalizedRoot || seen.contains(path) || isHiddenOrEmptyName(lastComponent(path)))
            continue;
        seen.insert(path);
        paths.append(path);
    }

    const QHash<QString, SearchMetadata> details = fetchSearchMetadata(serial, paths);
    const QList<QUuid> ids = freshIds(paths.size());
    QList<FileItem> items;
    items.reserve(paths.size());
    for (const QString& path : paths) {
        FileItem item;
        item.id = ids[items.size()];
        item.name = lastComponent(path);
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
    for (qsizetype start = 0; start < paths.size(); start += statBatchSize) {
        QStringList quoted;
        for (const QString& path : paths.mid(start, statBatchSize))
            quoted.append(shellQuote(path));
        const QString command = QStringLiteral("stat -c '%n|%F|%s|%Y' ") + quoted.join(QLatin1Char(' ')) +
                                QStringLiteral(" 2>/dev/null; true");
        try {
            details.insert(parseSearchMetadata(
                runADB({QStringLiteral("-s"), serial, QStringLiteral("shell"), command})));
        } catch (const ADBError&) {
            // Hits whose details cannot be read show without size and date.
        }
    }
    return details;
}

QHash<QString, ADBClient::SearchMetadata> ADBClient::parseSearchMetadata(const QString& statOutput) {
    QHash<QString, SearchMetadata> details;
    for (const QString& line : splitLines(statOutput)) {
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
