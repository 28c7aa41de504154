// The phone pane's filter and the debounced device-wide search, through a fake adb that logs
// every find it is asked to run.
#include "Core/CancellationToken.h"
#include "State/AppState.h"
#include "support/ScriptADB.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// find prints hits named after the query it was given; stat describes each as a file.
const QByteArray phoneWithSearch =
    "  *'shell find'*)\n"
    "    sleep \"$(cat \"$here/delay\" 2>/dev/null || echo 0)\"\n"
    "    if [ -e \"$here/fail\" ]; then echo 'find: broken' >&2; exit 1; fi\n"
    "    q=$(printf '%s' \"$*\" | sed \"s/.*-iname '\\*\\(.*\\)\\*'.*/\\1/\")\n"
    "    echo \"/sdcard/$q-1.jpg\"; echo \"/sdcard/$q-2.jpg\" ;;\n"
    "  *'shell stat'*) ;;";

// The order of the members matters: adb is made before the state and destroyed after it, so the
// fake adb is there for as long as the state may use it.
struct SearchFixture {
    ScriptADB adb{ScriptADB::connectedPhone(phoneWithSearch)};
    std::unique_ptr<AppState> state = AppState::designPreview();

    // A connected phone and the everywhere scope are both needed before a search reaches adb; the
    // last test shows what happens without either.
    SearchFixture() {
        state->setDevice({QStringLiteral("R58M123"), QStringLiteral("Pixel 7"), true, 0, 0});
        state->setAndroidSearchScope(AndroidSearchScope::everywhere);
    }

    // One keystroke: the text is stored, then its search is scheduled. It does not wait, so calls
    // in a row fall within the same debounce time.
    void type(const QString& text) {
        state->setAndroidSearchText(text);
        state->scheduleAndroidSearch();
    }

    // Read from the log of calls, which grows over the whole test. A second search therefore gives
    // a size of 2, not 1.
    QStringList finds() const { return adb.calls().filter(QStringLiteral("shell find")); }

    QStringList resultNames() const {
        QStringList names;
        for (const FileItem& item : state->androidSearchResults())
            names.append(item.name);
        return names;
    }
};

} // namespace

class AndroidSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fastTypingRunsOneSearchForTheWholeQuery() {
        SearchFixture f;
        QElapsedTimer clock;
        clock.start();
        f.type(QStringLiteral("c"));
        f.type(QStringLiteral("ca"));
        f.type(QStringLiteral("cat"));
        // Already true during the debounce wait, before adb has been called.
        QVERIFY(f.state->isSearchingAndroid());
        QTRY_VERIFY(!f.state->isSearchingAndroid());
        // The clock started before the first keystroke, so a search that skipped the 400 ms wait
        // would end too early and fail here.
        QVERIFY(clock.elapsed() >= 400);
        QCOMPARE(f.finds().size(), 1);
        QVERIFY(f.finds().first().contains(QStringLiteral("-iname '*cat*'")));
        // The script cuts the query out of the -iname pattern and builds the names from it:
        // '*cat*' gives cat-1.jpg and cat-2.jpg. The names thus prove which query was answered.
        QCOMPARE(f.resultNames(), (QStringList{QStringLiteral("cat-1.jpg"), QStringLiteral("cat-2.jpg")}));
        QVERIFY(!f.state->androidBrowseError());
        QCOMPARE(f.state->displayedAndroidItems(), f.state->androidSearchResults());
    }

    void cancelledSearchNeverWrites() {
        SearchFixture f;
        f.adb.writeFile(QStringLiteral("delay"), "0.6");
        f.type(QStringLiteral("dog"));
        QTRY_COMPARE(f.finds().size(), 1); // sent to the phone
        f.state->clearAndroidSearch();     // cancelled while the phone searches
        QVERIFY(f.state->androidSearchText().isEmpty());
        QVERIFY(!f.state->isSearchingAndroid());
        // Longer than the 0.6 s the script sleeps, so a late answer would have arrived by now.
        QTest::qWait(900);
        QVERIFY(f.state->androidSearchResults().isEmpty());

        // A newer query wins over an older one that is still running.
        f.type(QStringLiteral("old"));
        QTRY_COMPARE(f.finds().size(), 2);
        // The script reads this file when a find starts, so the next search answers without a
        // pause.
        f.adb.writeFile(QStringLiteral("delay"), "0");
        f.type(QStringLiteral("new"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->isSearchingAndroid(), 3000);
        QTest::qWait(800); // the older search ends too, and is dropped
        QCOMPARE(f.resultNames(), (QStringList{QStringLiteral("new-1.jpg"), QStringLiteral("new-2.jpg")}));
    }

    void browsingCancelsThePendingSearch() {
        SearchFixture f;
        f.type(QStringLiteral("zebra"));
        QCoro::waitFor(f.state->browseAndroid(QStringLiteral("/sdcard/DCIM")));
        QTest::qWait(600);
        // The 600 ms above outlast the debounce time, so a search still pending would be in the
        // log.
        QVERIFY(f.finds().isEmpty()); // cancelled during its 400 ms wait
        QVERIFY(f.state->androidSearchResults().isEmpty());
        QCOMPARE(f.state->androidSearchScope(), AndroidSearchScope::everywhere);
    }

    // The device is swapped during the debounce wait, yet the find must go to R58M123, the phone
    // that was connected when the text was typed.
    void serialIsTakenWhenScheduled() {
        SearchFixture f;
        f.type(QStringLiteral("cat"));
        f.state->setDevice({QStringLiteral("OTHER"), QString(), true, 0, 0});
        QTRY_VERIFY(!f.state->isSearchingAndroid());
        QVERIFY(f.finds().first().startsWith(QStringLiteral("-s R58M123 shell find")));
    }

    void shortQueriesFailuresAndNoPhone() {
        SearchFixture f;
        const FileItem item{QUuid::createUuid(), QStringLiteral("a"), QStringLiteral("/sdcard/a"), false, 1,
                            std::nullopt,        std::nullopt};
        f.state->setAndroidItems({item});
        f.state->selectItem(item, BrowserSide::android);
        // Trimmed, this is one character, too short for a search. The everywhere mode still counts
        // as active, because the text is not blank.
        f.type(QStringLiteral(" a "));
        QVERIFY(f.state->androidSelectedIDs().isEmpty()); // everywhere scope empties the selection
        QVERIFY(!f.state->isSearchingAndroid());
        QVERIFY(f.state->isAndroidEverywhereSearchActive());
        QTest::qWait(500);
        QVERIFY(f.finds().isEmpty());

        f.adb.touch(QStringLiteral("fail"));
        f.type(QStringLiteral("ab"));
        QTRY_VERIFY(!f.state->isSearchingAndroid());
        // The text is what the script wrote to standard error before it exited with 1, without its
        // line break.
        QCOMPARE(f.state->androidBrowseError(), std::optional(QStringLiteral("find: broken")));
        QFile::remove(f.adb.filePath(QStringLiteral("fail")));
        f.type(QStringLiteral("abc"));
        QTRY_VERIFY(!f.state->isSearchingAndroid());
        QVERIFY(!f.state->androidBrowseError()); // the next good search clears it
        QCOMPARE(f.resultNames().size(), 2);

        // Back to this folder: the pending search is cancelled and the results emptied.
        f.type(QStringLiteral("abcd"));
        f.state->setAndroidSearchScope(AndroidSearchScope::thisFolder);
        f.state->scheduleAndroidSearch();
        QVERIFY(f.state->androidSearchResults().isEmpty());
        QVERIFY(!f.state->isSearchingAndroid());

        f.state->setAndroidSearchScope(AndroidSearchScope::everywhere);
        f.state->setDevice(AndroidDevice::disconnectedPlaceholder());
        f.type(QStringLiteral("cat"));
        // Checked without waiting: with no phone the error is set while the search is being
        // scheduled, and no debounce starts.
        QCOMPARE(f.state->androidBrowseError(),
                 std::optional(QStringLiteral("Connect an Android device to search.")));
        QVERIFY(!f.state->isSearchingAndroid());
    }
};

QTEST_GUILESS_MAIN(AndroidSearchTest)
#include "tst_androidsearch.moc"
