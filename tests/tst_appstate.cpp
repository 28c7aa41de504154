// The window state's store: start values, the observation rule, selections and footer texts.
#include "Core/ByteCount.h"
#include "State/AppState.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each call makes a new id, so two files of the same name and size are different values. A test
// that wants to refer to an item again has to keep the one it got.
FileItem file(const QString& name, qint64 size) {
    return {QUuid::createUuid(), name,        QStringLiteral("/sdcard/") + name, false, size,
            std::nullopt,        std::nullopt};
}

// A folder has no size at all, not a size of zero, and adds nothing to the byte totals in the
// footer.
FileItem folder(const QString& name) {
    return {QUuid::createUuid(), name,        QStringLiteral("/sdcard/") + name, true, std::nullopt,
            std::nullopt,        std::nullopt};
}

// Built from fixed values, unlike the items above, so two calls compare equal. The notification
// test relies on that.
AndroidDevice phone() {
    return {QStringLiteral("R58M123"), QStringLiteral("Pixel 7"), true, 1000, 4000};
}

} // namespace

// Each test makes its own state and calls it directly, without running an event loop. The signals
// arrive during the call, so a spy's count can be read right after it.
class AppStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins what a window shows before any phone or folder has been read. A dash, not an empty
    // text, stands for values that are not known yet, in the placeholder device's id as well as in
    // the labels.
    void startState() {
        auto state = AppState::designPreview();
        QCOMPARE(state->device(), AndroidDevice::disconnectedPlaceholder());
        QCOMPARE(state->device().id, QStringLiteral("\u2014"));
        QCOMPARE(state->androidCurrentPath(), QStringLiteral("/sdcard"));
        QCOMPARE(state->androidPathSegments(), QStringList{QStringLiteral("Internal Storage")});
        QCOMPARE(state->selectedShortcutID(), std::optional(MockData::shortcuts().first().id));
        QCOMPARE(state->shortcuts(), MockData::shortcuts());
        // Taken from the user who runs the test, so no fixed path can be written here.
        QCOMPARE(state->macPath(), QDir::homePath());
        QCOMPARE(state->androidViewMode(), PaneViewMode::list);
        QCOMPARE(state->macViewMode(), PaneViewMode::list);
        QCOMPARE(state->focusedBrowserSide(), BrowserSide::android);
        QCOMPARE(state->androidSearchScope(), AndroidSearchScope::thisFolder);
        QVERIFY(state->androidItems().isEmpty() && state->macItems().isEmpty() && state->queue().isEmpty());
        QVERIFY(state->androidSelectedIDs().isEmpty() && state->macSelectedIDs().isEmpty());
        QVERIFY(state->androidSearchResults().isEmpty());
        for (const QString& label :
             {state->transferSpeedLabel(), state->remainingLabel(), state->macAvailableLabel()})
            QCOMPARE(label, QStringLiteral("\u2014"));
        QVERIFY(!state->isRefreshingDevice() && !state->isLoadingAndroid() &&
                !state->isOpeningAndroidFile() && !state->isSearchingAndroid() && !state->isLoadingMac() &&
                !state->transferTaskRunning());
        QVERIFY(!state->deviceStatusMessage() && !state->androidBrowseError() && !state->macBrowseError());
        QVERIFY(!state->androidSearchTask());
        QCOMPARE(state->androidSearchFocusToken(), 0);
    }

    // Writes to one state and reads the other, which must still have its start values. This guards
    // against state kept in statics.
    void statesAreIndependent() {
        auto first = AppState::designPreview();
        auto second = AppState::designPreview();
        first->setMacPath(QStringLiteral("/tmp"));
        first->setDevice(phone());
        QCOMPARE(second->macPath(), QDir::homePath());
        QCOMPARE(second->device(), AndroidDevice::disconnectedPlaceholder());
        // Only the constant shortcut table is shared.
        QCOMPARE(first->shortcuts().first().id, second->shortcuts().first().id);
    }

    // A setter given a whole new value compares it with the old one and signals only a difference.
    // Each spy is made just before its own block, so earlier writes do not count.
    void wholeValueWritesNotifyOnlyOnChange() {
        auto state = AppState::designPreview();
        QSignalSpy speed(state.get(), &AppState::transferSpeedLabelChanged);
        state->setTransferSpeedLabel(QStringLiteral("1 MB/s"));
        state->setTransferSpeedLabel(QStringLiteral("1 MB/s"));
        QCOMPARE(speed.count(), 1);

        QSignalSpy selection(state.get(), &AppState::macSelectedIDsChanged);
        // The selection is empty from the start, so writing an empty one is no change.
        state->setMacSelectedIDs({});
        QCOMPARE(selection.count(), 0);

        QSignalSpy device(state.get(), &AppState::deviceChanged);
        state->setDevice(phone());
        state->setDevice(phone());
        QCOMPARE(device.count(), 1);
        AndroidDevice fuller = phone();
        // One differing field is enough to make the whole device a new value.
        fuller.usedBytes += 1;
        state->setDevice(fuller);
        QCOMPARE(device.count(), 2);

        // Lists compare element-wise: a fresh listing of the same names has new ids and differs.
        QSignalSpy items(state.get(), &AppState::androidItemsChanged);
        const QList<FileItem> listing{file(QStringLiteral("a.txt"), 1)};
        state->setAndroidItems(listing);
        state->setAndroidItems(listing);
        state->setAndroidItems({file(QStringLiteral("a.txt"), 1)});
        // The first write replaces the empty list and counts, the second is the same list and does
        // not, and the third has a.txt again under a new id and counts: two in all.
        QCOMPARE(items.count(), 2);

        QSignalSpy error(state.get(), &AppState::androidBrowseErrorChanged);
        state->setAndroidBrowseError(std::nullopt);
        state->setAndroidBrowseError(QString());
        state->setAndroidBrowseError(QString());
        // The error starts as none, so the first write is silent. The empty text is a change and
        // counts, and its repetition does not.
        QCOMPARE(error.count(), 1); // none and an empty text are different values
    }

    // The counterpart of the test above: operations that edit a list or set in place do not
    // compare before and after, so they signal even when the content stays the same.
    void inPlaceEditsAlwaysNotify() {
        auto state = AppState::designPreview();
        QSignalSpy queue(state.get(), &AppState::queueChanged);
        state->removeQueueItem(QUuid::createUuid());
        state->clearQueue();
        // Neither call changed anything: the id is unknown and the queue is empty. Both are told
        // all the same.
        QCOMPARE(queue.count(), 2);

        QSignalSpy selection(state.get(), &AppState::macSelectedIDsChanged);
        const FileItem item = file(QStringLiteral("a"), 1);
        state->setMacItems({item});
        state->selectAllVisible(BrowserSide::mac);
        state->selectAllVisible(BrowserSide::mac); // already all selected: still told
        // One signal for each of the two calls, though the second selects what is selected
        // already.
        QCOMPARE(selection.count(), 2);
        state->selectItem(item, BrowserSide::mac); // already selected: not touched
        // selectItem looks first whether the id is in the set and leaves it alone if so, which
        // keeps the count at 2.
        QCOMPARE(selection.count(), 2);
        state->clearSelection(BrowserSide::mac);
        state->clearSelection(BrowserSide::mac); // empty: not touched
        // Only the first clear counts, as it empties a set of one; the second finds nothing to
        // clear.
        QCOMPARE(selection.count(), 3);
    }

    // Walks one selection through its operations, each step starting from the set the previous one
    // left, so the order of the blocks matters.
    void selectionOperations() {
        auto state = AppState::designPreview();
        const FileItem a = file(QStringLiteral("alpha.txt"), 10);
        const FileItem b = file(QStringLiteral("beta.txt"), 20);
        const FileItem c = folder(QStringLiteral("Camera"));
        state->setAndroidItems({c, a, b});

        state->toggleSelection(a, BrowserSide::android);
        // One of three items is selected, which is neither none nor all. The toggle that follows
        // fills a partial selection up; only a full one is emptied.
        QCOMPARE(state->selectAllState(BrowserSide::android), PaneSelectAllState::partial);
        state->toggleSelectAllVisible(BrowserSide::android);
        QCOMPARE(state->selectAllState(BrowserSide::android), PaneSelectAllState::all);
        state->toggleSelectAllVisible(BrowserSide::android);
        QCOMPARE(state->selectAllState(BrowserSide::android), PaneSelectAllState::none);
        QVERIFY(state->androidSelectedIDs().isEmpty());

        state->selectItem(a, BrowserSide::android);
        state->selectItem(b, BrowserSide::android);
        // selectItem adds to the selection: choosing b does not drop a.
        QCOMPARE(state->androidSelectedIDs(), (QSet<QUuid>{a.id, b.id}));
        state->toggleSelection(a, BrowserSide::android);
        QCOMPARE(state->androidSelectedIDs(), QSet<QUuid>{b.id});

        // A filter hides the selected file: it stays selected but no longer counts as visible.
        state->setAndroidSearchText(QStringLiteral("alp"));
        // Only alpha.txt passes the filter and it is not selected, so the pane's box shows none
        // although the set still holds beta.txt.
        QCOMPARE(state->selectAllState(BrowserSide::android), PaneSelectAllState::none);
        // With the selected file hidden the summary falls back to a bare count of items, where a
        // visible file would give "1 file selected".
        QCOMPARE(state->androidSelectionSummary(), QStringLiteral("1 items selected"));
        state->selectAllVisible(BrowserSide::android);
        // Selecting the visible items adds them to the set: a comes in, and the hidden b is kept.
        QCOMPARE(state->androidSelectedIDs(), (QSet<QUuid>{a.id, b.id}));

        // No visible items: select all and toggle all leave the set alone.
        auto empty = AppState::designPreview();
        QSignalSpy spy(empty.get(), &AppState::androidSelectedIDsChanged);
        empty->selectAllVisible(BrowserSide::android);
        empty->toggleSelectAllVisible(BrowserSide::android);
        // These calls stop before they touch the set when no item is visible, so they do not
        // signal, unlike a repeated select all with items.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(empty->selectAllState(BrowserSide::android), PaneSelectAllState::none);
    }

    // Wordings for the phone pane: the kind is named while the selection holds one kind, with its
    // own singular, and a mixture becomes "items".
    void selectionSummaries_data() {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << 0 << 0 << "Nothing selected";
        QTest::newRow("one folder") << 1 << 0 << "1 folder selected";
        QTest::newRow("two folders") << 2 << 0 << "2 folders selected";
        QTest::newRow("one file") << 0 << 1 << "1 file selected";
        QTest::newRow("twelve files") << 0 << 12 << "12 files selected";
        QTest::newRow("mixed") << 1 << 1 << "2 items selected";
    }
    // Puts the same items into both panes to show that their wordings differ: twelve files give
    // "12 files selected" for the phone and "12 selected" for the Mac.
    void selectionSummaries() {
        QFETCH(int, folders);
        QFETCH(int, files);
        QFETCH(QString, expected);
        auto state = AppState::designPreview();
        QList<FileItem> items;
        for (int i = 0; i < folders; ++i)
            items.append(folder(QStringLiteral("F%1").arg(i)));
        for (int i = 0; i < files; ++i)
            items.append(file(QStringLiteral("f%1.txt").arg(i), 1));
        // With no items in the "nothing" row, selecting all leaves both sets empty, which gives
        // the wording for no selection.
        state->setAndroidItems(items);
        state->setMacItems(items);
        state->selectAllVisible(BrowserSide::android);
        state->selectAllVisible(BrowserSide::mac);
        QCOMPARE(state->androidSelectionSummary(), expected);
        QCOMPARE(state->macSelectionSummary(), items.isEmpty()
                                                   ? QStringLiteral("Nothing selected")
                                                   : QStringLiteral("%1 selected").arg(items.size()));
    }

    void footerStats_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("results");
        QTest::addColumn<QString>("expected");
        // 100 + 200 + 300 bytes, the three files footerStats puts in the folder. Built with the
        // same formatter as the footer, so the rows do not depend on how sizes are written.
        const QString size = formatByteCount(600);
        QTest::newRow("no query") << "thisFolder"
                                  << "" << 0 << QStringLiteral("5 items \u2022 ") + size;
        // Two spaces are no query: the footer describes the folder even in the everywhere scope.
        QTest::newRow("everywhere, no query") << "everywhere"
                                              << "  " << 0 << QStringLiteral("5 items \u2022 ") + size;
        // The letter o is in Documents, one.txt and two.txt, hence 3 of 5. The size counts the two
        // files alone, 100 + 200 = 300 bytes.
        QTest::newRow("filter") << "thisFolder"
                                << "o" << 0 << QStringLiteral("3 of 5 items \u2022 ") + formatByteCount(300);
        // The blanks around the letter are not counted, so one character remains, below the
        // minimum of two.
        QTest::newRow("one character") << "everywhere"
                                       << " a " << 0 << "Type at least 2 characters";
        // This emoji takes two UTF-16 units in a QString. Counting units would give 2 and let it
        // pass as a long enough query.
        QTest::newRow("one emoji is one character") << "everywhere"
                                                    << "\U0001F600" << 0 << "Type at least 2 characters";
        QTest::newRow("no results") << "everywhere"
                                    << "zz" << 0 << QStringLiteral("0 results for \u201Czz\u201D");
        // The query is quoted without its blanks, and one result has its own singular.
        QTest::newRow("one result") << "everywhere"
                                    << " dcim " << 1 << QStringLiteral("1 result for \u201Cdcim\u201D");
        // A list of 200 is taken as cut off at the limit, so the text speaks of the first 200 and
        // not of a total.
        QTest::newRow("limit reached")
            << "everywhere"
            << "img" << 200 << QStringLiteral("Showing first 200 results for \u201Cimg\u201D");
    }
    // Sets the results directly instead of searching, so that only the text is tested, with
    // neither adb nor a debounce wait.
    void footerStats() {
        QFETCH(QString, scope);
        QFETCH(QString, text);
        QFETCH(int, results);
        QFETCH(QString, expected);
        auto state = AppState::designPreview();
        state->setAndroidItems({folder(QStringLiteral("Documents")), folder(QStringLiteral("Music")),
                                file(QStringLiteral("one.txt"), 100), file(QStringLiteral("two.txt"), 200),
                                file(QStringLiteral("three.txt"), 300)});
        QList<FileItem> hits;
        for (int i = 0; i < results; ++i)
            hits.append(file(QStringLiteral("hit%1").arg(i), 1));
        state->setAndroidSearchResults(hits);
        // The scope travels through the table as its raw text. The result is dereferenced
        // unchecked, so a row must name a scope that exists.
        state->setAndroidSearchScope(*fromRawValue<AndroidSearchScope>(scope));
        state->setAndroidSearchText(text);
        QCOMPARE(state->androidFooterStats(), expected);
    }

    void emptyFolderFooter() {
        auto state = AppState::designPreview();
        // An empty folder still shows its size, as zero bytes.
        QCOMPARE(state->androidFooterStats(), QStringLiteral("0 items \u2022 ") + formatByteCount(0));
    }

    void folderFilter() {
        auto state = AppState::designPreview();
        const FileItem dcim = folder(QStringLiteral("DCIM"));
        const FileItem podcasts = folder(QStringLiteral("Podcasts"));
        state->setAndroidItems({dcim, folder(QStringLiteral("Download")), podcasts});
        state->setAndroidSearchText(QStringLiteral("dc"));
        // The filter ignores case and looks anywhere in the name: "dc" is found in DCIM and inside
        // Podcasts, but not in Download. The folder's order is kept.
        QCOMPARE(state->displayedAndroidItems(), (QList<FileItem>{dcim, podcasts}));
        QVERIFY(!state->isAndroidEverywhereSearchActive());
        // The same text now stands for a device-wide search, so the pane takes its items from the
        // search results and no longer from the filtered folder.
        state->setAndroidSearchScope(AndroidSearchScope::everywhere);
        QVERIFY(state->isAndroidEverywhereSearchActive());
        QVERIFY(state->displayedAndroidItems().isEmpty()); // the (empty) search results
    }

    // Seconds become hours, minutes and seconds of at least two digits each. Values that cannot be
    // a duration, negative or not a number, give zero.
    void formatDuration_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.4") << 0.4 << "00:00:00";
        QTest::newRow("negative") << -5.0 << "00:00:00";
        // Rounding comes before the split into minutes: 59.5 becomes 60 and then 00:01:00, not
        // 00:00:60.
        QTest::newRow("59.5 rounds up") << 59.5 << "00:01:00";
        QTest::newRow("3599.4") << 3599.4 << "00:59:59";
        QTest::newRow("an hour") << 3600.0 << "01:00:00";
        // 90061 is 25 * 3600 + 60 + 1. The hours run on past 24, since there is no field for days.
        QTest::newRow("past a day") << 90061.0 << "25:01:01";
        // Two digits are a minimum for the hours, not a limit.
        QTest::newRow("a hundred hours") << 360000.0 << "100:00:00";
        QTest::newRow("not a number") << std::nan("") << "00:00:00";
    }
    void formatDuration() {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(AppState::formatDuration(seconds), expected);
    }
};

// No window is made here, so an application without the GUI is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(AppStateTest)
#include "tst_appstate.moc"
