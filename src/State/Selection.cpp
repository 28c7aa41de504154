/*
 * Edits each pane's selection, a set of item ids, and derives from it the select-all state and the
 * summary texts; it also builds the phone pane's footer. Edits pass through editSelection, except
 * that clearSelection sets an empty set directly. Bulk edits touch visible items only, so selected
 * ids outside the visible list stay as they are until the selection is cleared.
 */
#include "Core/ByteCount.h"
#include "State/AppState.h"

QList<FileItem> AppState::visibleItems(BrowserSide side) const {
    return side == BrowserSide::android ? displayedAndroidItems() : m_macItems;
}

// remove returns false when the id was absent, and only then is it inserted.
void AppState::toggleSelection(const FileItem& item, BrowserSide side) {
    editSelection(side, [&](QSet<QUuid>& set) {
        if (!set.remove(item.id))
            set.insert(item.id);
    });
}

void AppState::selectItem(const FileItem& item, BrowserSide side) {
    if (selectedIDs(side).contains(item.id))
        return;
    editSelection(side, [&](QSet<QUuid>& set) { set.insert(item.id); });
}

void AppState::toggleSelectAllVisible(BrowserSide side) {
    const QList<FileItem> visible = visibleItems(side);
    if (visible.isEmpty())
        return;
    // Settled once, before the edit changes the counts. A partly selected pane is completed; only
    // a fully selected one has its visible items deselected.
    const bool deselect = selectAllState(side) == PaneSelectAllState::all;
    editSelection(side, [&](QSet<QUuid>& set) {
        for (const FileItem& item : visible) {
            if (deselect)
                set.remove(item.id);
            else
                set.insert(item.id);
        }
    });
}

void AppState::clearSelection(BrowserSide side) {
    if (selectedIDs(side).isEmpty())
        return;
    if (side == BrowserSide::android)
        setAndroidSelectedIDs({});
    else
        setMacSelectedIDs({});
}

void AppState::selectAllVisible(BrowserSide side) {
    const QList<FileItem> visible = visibleItems(side);
    if (visible.isEmpty())
        return;
    editSelection(side, [&](QSet<QUuid>& set) {
        for (const FileItem& item : visible)
            set.insert(item.id);
    });
}

// Counts selected ids among the visible items rather than taking the set's size, which may include
// ids not on show.
PaneSelectAllState AppState::selectAllState(BrowserSide side) const {
    const QList<FileItem> visible = visibleItems(side);
    const QSet<QUuid>& selected = selectedIDs(side);
    qsizetype count = 0;
    for (const FileItem& item : visible)
        count += selected.contains(item.id) ? 1 : 0;
    return selectAllStateOf(visible.size(), count);
}

namespace {
QString counted(qsizetype count, const char* noun) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" selected");
}
} // namespace

QString AppState::androidSelectionSummary() const {
    if (m_androidSelectedIDs.isEmpty())
        return QStringLiteral("Nothing selected");
    // The selection holds bare ids, so folders and files can be told apart only by walking the
    // displayed items.
    qsizetype folders = 0;
    qsizetype files = 0;
    for (const FileItem& item : displayedAndroidItems()) {
        if (!m_androidSelectedIDs.contains(item.id))
            continue;
        ++(item.isDirectory ? folders : files);
    }
    if (folders >= 1 && files == 0)
        return counted(folders, "folder");
    if (files >= 1 && folders == 0)
        return counted(files, "file");
    // Reached with both kinds selected, such as 2 folders and 1 file, or when no selected item is
    // on display; the total then comes from the whole selection.
    return QString::number(m_androidSelectedIDs.size()) + QStringLiteral(" items selected");
}

QString AppState::macSelectionSummary() const {
    if (m_macSelectedIDs.isEmpty())
        return QStringLiteral("Nothing selected");
    return QString::number(m_macSelectedIDs.size()) + QStringLiteral(" selected");
}

QString AppState::androidFooterStats() const {
    const QString query = androidSearchQuery();
    const QList<FileItem> visible = displayedAndroidItems();
    // A search everywhere reports its number of results instead of the folder's item count and
    // size.
    if (m_androidSearchScope == AndroidSearchScope::everywhere && !query.isEmpty()) {
        if (userCharacterCount(query) < 2)
            return QStringLiteral("Type at least 2 characters");
        const qsizetype n = m_androidSearchResults.size();
        // From 200 results up the count is worded as the start of a longer list; 199 still reads
        // as a plain total.
        if (n >= 200)
            return QStringLiteral("Showing first ") + QString::number(n) +
                   QStringLiteral(" results for \u201C") + query + QStringLiteral("\u201D");
        return QString::number(n) + QStringLiteral(" result") + (n == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral(" for \u201C") + query + QStringLiteral("\u201D");
    }
    // Sums visible items only, with an unknown size counted as zero. A query matching 3 of 40
    // items reads "3 of 40 items", followed by the size of those 3.
    qint64 size = 0;
    for (const FileItem& item : visible)
        size += item.sizeBytes.value_or(0);
    const QString tail = QStringLiteral(" items \u2022 ") + formatByteCount(size);
    if (!query.isEmpty())
        return QString::number(visible.size()) + QStringLiteral(" of ") +
               QString::number(m_androidItems.size()) + tail;
    return QString::number(m_androidItems.size()) + tail;
}
