/*
 * Gives the plain value types their behaviour: hashes that agree with their equality, labels for
 * size, date and progress, and text names for the view and search choices that can be read back
 * into the same values. Labels are computed from the current fields on each call, with byte counts
 * formatted by formatByteCount. Nothing here changes after construction; the shortcut table is the
 * one piece of shared data, built on first use.
 */
#include "Core/Models.h"

#include "Core/ByteCount.h"
#include "Core/PhonePath.h"

#include <QHash>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {
// Presence is mixed in before the value, so an absent size and a present size of 0 feed different
// input to the hash.
template <typename T> void hashOptional(size_t& seed, const std::optional<T>& value) {
    seed = qHashMulti(seed, value.has_value());
    if (value)
        seed = qHashMulti(seed, *value);
}
} // namespace

// Covers the same fields as the defaulted operator==. A field that equality ignored must not be
// added here, or equal items could hash differently and lookups in a QHash would miss them.
size_t qHash(const FileItem& item, size_t seed) {
    seed = qHashMulti(seed, item.id, item.name, item.path, item.isDirectory);
    hashOptional(seed, item.sizeBytes);
    hashOptional(seed, item.itemCount);
    hashOptional(seed, item.modifiedAt);
    return seed;
}

size_t qHash(const StorageShortcut& shortcut, size_t seed) {
    return qHashMulti(seed, shortcut.id, shortcut.title, shortcut.path, shortcut.systemImage);
}

// A folder whose count is unknown gets a dash, while a file whose size is unknown reads "0 B",
// just like an empty file.
QString FileItem::sizeLabel() const {
    if (isDirectory)
        return itemCount ? QString::number(*itemCount) + QStringLiteral(" items") : QStringLiteral("\u2014");
    return sizeBytes ? formatByteCount(*sizeBytes) : QStringLiteral("0 B");
}

// The order of the date parts is fixed by the pattern; the system locale supplies the month's
// name.
QString FileItem::modifiedLabel() const {
    if (!modifiedAt)
        return QStringLiteral("\u2014");
    return QLocale::system().toString(modifiedAt->toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

AndroidDevice AndroidDevice::disconnectedPlaceholder() {
    return {QStringLiteral("\u2014"), QString(), false, 0, 0};
}

// Zero is tested first because an empty folder has 0 of 0 selected, which the equality below would
// report as all. With three items, two selected give partial and three give all.
PaneSelectAllState selectAllStateOf(qsizetype itemCount, qsizetype selectedCount) {
    if (itemCount == 0 || selectedCount == 0)
        return PaneSelectAllState::none;
    return selectedCount == itemCount ? PaneSelectAllState::all : PaneSelectAllState::partial;
}

QString rawValue(PaneViewMode mode) {
    return mode == PaneViewMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

// Compares against rawValue of each listed mode, so the spelling lives in one place. The match is
// exact and case-sensitive; empty or unknown text gives none.
template <> std::optional<PaneViewMode> fromRawValue<PaneViewMode>(const QString& raw) {
    for (PaneViewMode mode : allPaneViewModes())
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

QList<PaneViewMode> allPaneViewModes() {
    return {PaneViewMode::list, PaneViewMode::grid};
}

QString rawValue(AndroidSearchScope scope) {
    return scope == AndroidSearchScope::thisFolder ? QStringLiteral("thisFolder")
                                                   : QStringLiteral("everywhere");
}

template <> std::optional<AndroidSearchScope> fromRawValue<AndroidSearchScope>(const QString& raw) {
    for (AndroidSearchScope scope : allAndroidSearchScopes())
        if (rawValue(scope) == raw)
            return scope;
    return std::nullopt;
}

// A scope missing from this list could still be written by rawValue, but fromRawValue would not
// recognize it again.
QList<AndroidSearchScope> allAndroidSearchScopes() {
    return {AndroidSearchScope::thisFolder, AndroidSearchScope::everywhere};
}

// The values follow the declaration order of the fields. The fraction is stored as given, neither
// derived from the byte counts nor checked against them.
QueueItemStatus QueueItemStatus::transferring(double fraction, qint64 transferredBytes, qint64 totalBytes) {
    return {Case::transferring, fraction, transferredBytes, totalBytes, {}};
}

QueueItemStatus QueueItemStatus::paused(double fraction, qint64 transferredBytes, qint64 totalBytes) {
    return {Case::paused, fraction, transferredBytes, totalBytes, {}};
}

QueueItemStatus QueueItemStatus::failed(const QString& message) {
    return {Case::failed, 0, 0, 0, message};
}

QueueItemStatus QueueItemStatus::completed() {
    return {Case::completed, 0, 0, 0, {}};
}

// Payload fields outside the current case are skipped: two failed statuses with the same message
// are equal whatever their fractions. A new case with a payload needs its own branch here.
bool QueueItemStatus::operator==(const QueueItemStatus& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Case::transferring:
    case Case::paused:
        return fraction == other.fraction && transferredBytes == other.transferredBytes &&
               totalBytes == other.totalBytes;
    case Case::failed:
        return message == other.message;
    case Case::waiting:
    case Case::completed:
        return true;
    }
    return true;
}

QString QueueItem::progressLabel() const {
    switch (status.kind) {
    case QueueItemStatus::Case::transferring:
    case QueueItemStatus::Case::paused:
        if (status.totalBytes < 1)
            return QStringLiteral("Transferring\u2026");
        return formatByteCount(status.transferredBytes) + QStringLiteral(" / ") +
               formatByteCount(status.totalBytes);
    case QueueItemStatus::Case::failed:
        return status.message;
    case QueueItemStatus::Case::completed:
        return QStringLiteral("Done");
    case QueueItemStatus::Case::waiting:
        return QStringLiteral("Waiting\u2026");
    }
    return {};
}

// The fraction is not clamped, and rounding can reach the end early: 0.996 shows "100%" while the
// item is still transferring.
QString QueueItem::percentLabel() const {
    switch (status.kind) {
    case QueueItemStatus::Case::failed:
        return QStringLiteral("Error");
    case QueueItemStatus::Case::waiting:
        return QStringLiteral("\u2014");
    case QueueItemStatus::Case::completed:
        return QStringLiteral("100%");
    case QueueItemStatus::Case::transferring:
    case QueueItemStatus::Case::paused:
        // std::round rounds halves away from zero.
        return QString::number(static_cast<qint64>(std::round(status.fraction * 100))) + QLatin1Char('%');
    }
    return {};
}

// The finder starts at position 0 and each step lands on the end of one grapheme, so steps equal
// characters. An "e" followed by a combining accent takes one step; empty text takes none.
qsizetype userCharacterCount(const QString& text) {
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

const QList<StorageShortcut>& MockData::shortcuts() {
    // A function-local static is initialized once even when threads race for it. The random ids
    // are therefore stable within a run but differ in the next one.
    static const QList<StorageShortcut> table = [] {
        const QString root = PhonePath::storageRoot();
        // `folder` empty: the storage's top folder itself.
        auto row = [&root](const QString& title, const QString& folder, const QString& image) {
            // Joining an empty name would give "/sdcard/", which isStorageRoot does not accept, so
            // the root is used unchanged.
            const QString path = folder.isEmpty() ? root : PhonePath::join(root, folder);
            return StorageShortcut{QUuid::createUuid(), title, path, image};
        };
        return QList<StorageShortcut>{
            row(QStringLiteral("Internal Storage"), QString(), QStringLiteral("internaldrive")),
            row(QStringLiteral("Download"), QStringLiteral("Download"), QStringLiteral("arrow.down.circle")),
            row(QStringLiteral("DCIM"), QStringLiteral("DCIM"), QStringLiteral("camera")),
            row(QStringLiteral("Movies"), QStringLiteral("Movies"), QStringLiteral("film")),
            row(QStringLiteral("Pictures"), QStringLiteral("Pictures"), QStringLiteral("photo")),
            row(QStringLiteral("Music"), QStringLiteral("Music"), QStringLiteral("music.note")),
            row(QStringLiteral("Documents"), QStringLiteral("Documents"), QStringLiteral("doc")),
            row(QStringLiteral("WhatsApp"), QStringLiteral("WhatsApp"), QStringLiteral("message")),
            row(QStringLiteral("Recordings"), QStringLiteral("Recordings"), QStringLiteral("waveform")),
        };
    }();
    return table;
}
