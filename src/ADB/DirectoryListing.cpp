// One phone folder through `ls -la`, as items in the listing order.
#include "ADB/ADBClient.h"
#include "Core/FreshIds.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace {

constexpr qint64 msPerMinute = 60'000;
constexpr qint64 msPerDay = 24 * 60 * msPerMinute;
constexpr qint64 unixEpochJulianDay = 2440588;

// Reads toybox's "yyyy-MM-dd HH:mm" as local time, for one listing. Turning a local time into an
// instant asks the C library for the time zone, which costs microseconds a call when TZ is unset
// (it checks /etc/localtime each time); so the offset is asked once a week of dates, and only a
// day with a clock change takes Qt's local-time rules entry by entry.
class ListingDateReader {
public:
    std::optional<QDateTime> read(QStringView date, QStringView time) {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        if (!(date.size() == 10 && time.size() == 5 && digits(date.sliced(0, 4), year) && date[4] == u'-' &&
              digits(date.sliced(5, 2), month) && date[7] == u'-' && digits(date.sliced(8, 2), day) &&
              digits(time.sliced(0, 2), hour) && time[2] == u':' && digits(time.sliced(3, 2), minute)))
            return std::nullopt;
        const QDate calendarDay(year, month, day);
        const QTime clock(hour, minute);
        if (!calendarDay.isValid() || !clock.isValid())
            return std::nullopt;

        const std::optional<int> offset = dayOffset(calendarDay);
        if (!offset) {
            const QDateTime local(calendarDay, clock);
            return local.isValid() ? std::optional(local) : std::nullopt;
        }
        const qint64 localMs =
            (calendarDay.toJulianDay() - unixEpochJulianDay) * msPerDay + (hour * 60 + minute) * msPerMinute;
        // A fixed offset keeps the wall-clock fields as printed and compares equal to local time.
        return QDateTime::fromMSecsSinceEpoch(localMs - qint64(*offset) * 1000, Qt::OffsetFromUTC, *offset);
    }

private:
    static bool digits(QStringView text, int& value) {
        value = 0;
        for (QChar c : text) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        return true;
    }

    static int offsetAt(qint64 utcMs) {
        return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
    }

    // The local offset that holds all day long, or none on a day whose offset changes.
    std::optional<int> dayOffset(const QDate& calendarDay) {
        const qint64 julian = calendarDay.toJulianDay();
        // A week without a clock change answers for each of its days with two questions.
        if (const auto week = uniformOffset(m_weeks, julian - julian % 7, 7))
            return week;
        return uniformOffset(m_days, julian, 1);
    }

    // The offset over `days` local days from `firstDay`, or none when it changes within them. Two
    // clock changes that cancel out never come within days of each other.
    static std::optional<int> uniformOffset(QHash<qint64, std::optional<int>>& cache, qint64 firstDay,
                                            qint64 days) {
        const auto known = cache.constFind(firstDay);
        if (known != cache.constEnd())
            return *known;
        // Offsets reach ±14 h, so these instants bracket the local days in every zone.
        const qint64 start = (firstDay - unixEpochJulianDay) * msPerDay;
        const int before = offsetAt(start - msPerDay);
        const int after = offsetAt(start + (days + 1) * msPerDay);
        const std::optional<int> offset = before == after ? std::optional(before) : std::nullopt;
        cache.insert(firstDay, offset);
        return offset;
    }

    QHash<qint64, std::optional<int>> m_weeks;
    QHash<qint64, std::optional<int>> m_days;
};

// One listing line as views into it, so that a long listing copies only the names it keeps.
struct LineView {
    bool isDirectory = false;
    std::optional<qint64> size;
    QStringView date;
    QStringView time;
    QStringView name;
};

// The bytes the character ending at `end` takes in the phone's output, and its length here.
std::pair<qint64, qsizetype> lastCharacterBytes(QStringView text, qsizetype end) {
    const char16_t c = text[end - 1].unicode();
    if (QChar::isLowSurrogate(c) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode()))
        return {4, 2};
    if (c < 0x80 || QChar::isSurrogate(c)) // a lone surrogate stands for one undecodable byte
        return {1, 1};
    return {c < 0x800 ? 2 : 3, 1};
}

// Where " -> target" begins in a link's name column. A link's size is the length of its target in
// bytes, which tells the arrow before the target from arrows in the name or in the target; without
// it, the first arrow.
qsizetype linkArrow(QStringView column, std::optional<qint64> targetBytes) {
    const QLatin1String arrow(" -> ");
    if (targetBytes && *targetBytes >= 0) {
        qsizetype end = column.size();
        qint64 bytes = 0;
        while (bytes < *targetBytes && end > 0) {
            const auto [more, length] = lastCharacterBytes(column, end);
            bytes += more;
            end -= length;
        }
        if (bytes == *targetBytes && end >= arrow.size() && column.first(end).endsWith(arrow))
            return end - arrow.size();
    }
    return column.indexOf(arrow);
}

std::optional<LineView> readLine(QStringView line) {
    if (line.size() < 11)
        return std::nullopt;
    const QList<QStringView> words = ADBClient::splitWordViews(line);
    if (words.size() < 7)
        return std::nullopt;

    LineView entry;
    entry.isDirectory = line.front() == u'd';
    const QStringView dateWord = words[5];
    if (!(dateWord.contains(u'-') && dateWord.size() >= 8)) {
        // Not a layout we know (a device's "major, minor" shifts the columns): the name is all we trust.
        if (words.size() < 8)
            return std::nullopt;
        entry.name = words.last();
        return entry;
    }
    entry.date = dateWord;
    entry.time = words[6];
    // The name is everything after the one blank that follows the time, as printed: blanks at
    // either end and runs of blanks inside belong to it.
    const qsizetype nameStart = words[6].data() - line.data() + words[6].size() + 1;
    if (nameStart >= line.size())
        return std::nullopt;
    if (!entry.isDirectory)
        entry.size = ADBClient::parseDecimal(words[4]);
    entry.name = line.sliced(nameStart);
    // Only a link carries " -> target"; a file may have those characters in its own name.
    if (line.front() == u'l') {
        const qsizetype arrow = linkArrow(entry.name, entry.size);
        if (arrow >= 0)
            entry.name.truncate(arrow);
    }
    return entry;
}

struct NameTraits {
    bool listed = false;
    bool mayHoldUndecodableBytes = false;
};

// Hidden names ("." and ".." among them) are never listed, nor one holding "/" or NUL, which no
// name on the phone holds. One pass, as it runs for every entry of a listing.
NameTraits traitsOf(QStringView name) {
    if (name.isEmpty() || name.front() == u'.')
        return {};
    bool surrogates = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == 0)
            return {};
        surrogates = surrogates || QChar::isSurrogate(u);
    }
    return {true, surrogates};
}

} // namespace

std::optional<ADBClient::LSEntry> ADBClient::parseLSLALine(const QString& line) {
    const std::optional<LineView> view = readLine(line);
    if (!view)
        return std::nullopt;
    const auto text = [](QStringView word) {
        return word.isNull() ? std::nullopt : std::optional(word.toString());
    };
    return LSEntry{view->isDirectory, view->size, text(view->date), text(view->time), view->name.toString()};
}

QList<FileItem> ADBClient::parseLSLA(const QString& output, const QString& parentPath) {
    const QString prefix = PhonePath::folderPrefix(parentPath);
    ListingDateReader dates;
    const QList<QStringView> lines = splitNameLineViews(output);
    QList<FileItem> items;
    items.reserve(lines.size());
    for (QStringView line : lines) {
        if (line.startsWith(QLatin1String("total ")))
            continue;
        const std::optional<LineView> entry = readLine(line);
        if (!entry)
            continue;
        const NameTraits traits = traitsOf(entry->name);
        if (!traits.listed)
            continue;
        FileItem item;
        item.name = entry->name.toString();
        item.path = prefix + item.name;
        if (traits.mayHoldUndecodableBytes)
            item.name = displayText(item.name);
        item.isDirectory = entry->isDirectory;
        item.sizeBytes = entry->size;
        if (!entry->date.isNull())
            item.modifiedAt = dates.read(entry->date, entry->time);
        items.append(std::move(item));
    }
    const QList<QUuid> ids = freshIds(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].id = ids[i];
    sortInListingOrder(items);
    return items;
}

QList<FileItem> ADBClient::listDirectory(const QString& serial, const QString& path) {
    const QString folder = normalizePath(path);
    // The trailing slash makes ls list the folder behind a link such as /sdcard.
    const QString lsPath = PhonePath::folderPrefix(folder);
    requireEncodablePath(folder);
    const QString output =
        runShell(serial, {QStringLiteral("ls"), QStringLiteral("-la"), shellQuote(lsPath)});
    return parseLSLA(output, folder);
}

void ADBClient::sortInListingOrder(QList<FileItem>& items) {
    // The names are copied side by side first: compared where they lie, scattered across the heap,
    // a folder of 100,000 entries spent more time in cache misses than in the comparisons.
    struct Key {
        qsizetype index;
        qsizetype offset;
        qsizetype length;
    };
    qsizetype totalLength = 0;
    for (const FileItem& item : std::as_const(items))
        totalLength += item.name.size();
    std::vector<QChar> names;
    names.reserve(static_cast<size_t>(totalLength));
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& name = items.at(i).name;
        keys.push_back({i, static_cast<qsizetype>(names.size()), name.size()});
        names.insert(names.end(), name.cbegin(), name.cend());
    }

    const auto firstFile = std::stable_partition(
        keys.begin(), keys.end(), [&items](const Key& key) { return items.at(key.index).isDirectory; });
    QCollator collator; // the current locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&collator, &names](const Key& a, const Key& b) {
        return collator.compare(QStringView(names.data() + a.offset, a.length),
                                QStringView(names.data() + b.offset, b.length)) < 0;
    };
    std::stable_sort(keys.begin(), firstFile, byName);
    std::stable_sort(firstFile, keys.end(), byName);

    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (const Key& key : keys)
        sorted.append(std::move(items[key.index]));
    items = std::move(sorted);
}
