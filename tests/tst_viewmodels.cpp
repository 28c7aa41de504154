// The C++ side the views read: theme colours, the list models and the state's QML face.
#include "ADB/ADBClient.h"
#include "Theme/AppTheme.h"
#include "Views/FileListModel.h"
#include "Views/QueueListModel.h"
#include "Views/ViewState.h"
#include "support/ViewHarness.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

namespace {

// The id is random, so two calls with the same name give two different items. A test that must
// find its item again keeps the returned value. The size of 10 is the baseline that other tests
// change, to 99 or 20, to make a row differ.
FileItem file(const QString& name) {
    FileItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.path = QStringLiteral("/sdcard/") + name;
    item.sizeBytes = 10;
    return item;
}

// Only the id and the name are set; status and paths keep the defaults of QueueItem. A copy of the
// result keeps its id, which is how a test says "the same entry, later".
QueueItem entry(const QString& name) {
    QueueItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    return item;
}

// Turns a dataChanged spy into row numbers, one per signal, in the order sent. It reads the
// top-left index alone, so a signal that spans rows 1 to 3 would appear as 1.
QList<int> changedRows(const QSignalSpy& spy) {
    QList<int> rows;
    for (const auto& args : spy)
        rows.append(args.at(0).toModelIndex().row());
    return rows;
}

} // namespace

class ViewModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected colours are written out as numbers instead of being read from the theme, so a
    // changed palette entry fails here and has to be changed in both places.
    void themeResolvesByAppearance_data() {
        QTest::addColumn<AppTheme::Name>("name");
        QTest::addColumn<AppTheme::Appearance>("appearance");
        QTest::addColumn<QColor>("expected");
        // QColor compares its channels at 16 bits, so the expected value is built from fractions.
        // 0.11 becomes 7209 of 65535, whereas the 8-bit value 28 would widen to 7196 and not
        // compare equal.
        const auto rgb = [](double r, double g, double b, double a = 1) {
            return QColor::fromRgbF(float(r), float(g), float(b), float(a));
        };
        QTest::newRow("ink light") << AppTheme::Name::ink << AppTheme::Appearance::light
                                   << rgb(0.11, 0.11, 0.12);
        QTest::newRow("ink dark") << AppTheme::Name::ink << AppTheme::Appearance::dark
                                  << rgb(0.93, 0.93, 0.94);
        // An appearance that is neither light nor dark takes the light value: the numbers are
        // those of "ink light".
        QTest::newRow("ink, no match")
            << AppTheme::Name::ink << AppTheme::Appearance::unknown << rgb(0.11, 0.11, 0.12);
        QTest::newRow("accent dark") << AppTheme::Name::accent << AppTheme::Appearance::dark
                                     << rgb(0.2, 0.48, 0.96);
        QTest::newRow("accentSoft light")
            << AppTheme::Name::accentSoft << AppTheme::Appearance::light << rgb(0.2, 0.48, 0.96, 0.12);
        // The soft accent differs between the schemes in its base colour as well as in its alpha,
        // so one cannot be derived from the other by changing the opacity.
        QTest::newRow("accentSoft dark")
            << AppTheme::Name::accentSoft << AppTheme::Appearance::dark << rgb(0.35, 0.55, 0.98, 0.22);
        QTest::newRow("stroke light")
            << AppTheme::Name::stroke << AppTheme::Appearance::light << rgb(0, 0, 0, 0.08);
        QTest::newRow("stroke dark") << AppTheme::Name::stroke << AppTheme::Appearance::dark
                                     << rgb(1, 1, 1, 0.1);
        // The same white as "stroke dark", told apart by alpha alone: 0.22 here against 0.1 there.
        QTest::newRow("paneStroke dark")
            << AppTheme::Name::paneStroke << AppTheme::Appearance::dark << rgb(1, 1, 1, 0.22);
        QTest::newRow("surface light")
            << AppTheme::Name::surface << AppTheme::Appearance::light << rgb(1, 1, 1);
        QTest::newRow("folderBlue dark")
            << AppTheme::Name::folderBlue << AppTheme::Appearance::dark << rgb(0.3, 0.56, 0.95);
    }
    void themeResolvesByAppearance() {
        QFETCH(AppTheme::Name, name);
        QFETCH(AppTheme::Appearance, appearance);
        QFETCH(QColor, expected);
        QCOMPARE(AppTheme::resolve(name, appearance), expected);
    }

    // A new theme starts light, and its colour getters must give what the static resolve gives for
    // the current appearance.
    void themeFollowsDark() {
        AppTheme theme;
        QSignalSpy changed(&theme, &AppTheme::darkChanged);
        QCOMPARE(theme.ink(), AppTheme::resolve(AppTheme::Name::ink, AppTheme::Appearance::light));
        theme.setDark(true);
        // Setting the value it already has must not notify, or bindings on the theme would run
        // again for nothing. Two calls, one signal.
        theme.setDark(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(theme.ink(), AppTheme::resolve(AppTheme::Name::ink, AppTheme::Appearance::dark));
        QCOMPARE(theme.titleBarWindowColor(), AppTheme::titleBarColor(AppTheme::Appearance::dark));
    }

    // The model matches items by id. The reset spy is not cleared during the test, so its count of
    // 1 after the second setItems proves that the second call kept the rows.
    void fileModelTouchesOnlyChangedRows() {
        FileListModel model;
        const QList<FileItem> first{file(QStringLiteral("a")), file(QStringLiteral("b")),
                                    file(QStringLiteral("c"))};
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Attached before the first setItems. The check for exactly row 1 below therefore also
        // proves that the initial fill sent no dataChanged of its own.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setItems(first);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 3);

        // Selecting one item touches that row only.
        model.setSelectedIDs({first[1].id});
        QCOMPARE(changedRows(changed), QList<int>{1});
        QCOMPARE(model.selectedCount(), 1);
        QCOMPARE(model.index(1).data(FileListModel::IsSelectedRole).toBool(), true);

        // The same ids with one field changed: that row only, no reset.
        changed.clear();
        // The copy keeps the three ids, so the model can pair old and new rows; the size going
        // from 10 to 99 in row 2 is the one difference.
        QList<FileItem> renamed = first;
        renamed[2].sizeBytes = 99;
        model.setItems(renamed);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(changedRows(changed), QList<int>{2});

        // Selected ids that are not shown do not count.
        model.setItems({file(QStringLiteral("x"))});
        // The id of "b" was selected and has not been deselected, but "x" is the one item shown,
        // so the count falls from 1 to 0.
        QCOMPARE(model.selectedCount(), 0);
        QVERIFY(!model.itemWithId(first[0].id.toString()).has_value());
    }

    // Each listing of a folder gives every entry a fresh id. Names: "b*" is b with a new size.
    void fileModelKeepsTheRowsOfAReload_data() {
        // Each row is a second listing, set over the starting one "a b c d". The other columns are
        // the signals expected from the model on the way from one to the other.
        QTest::addColumn<QString>("after"); // names, blank-separated
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QList<int>>("inserted"); // first row of each inserted run
        QTest::addColumn<QList<int>>("removed");  // first row of each removed run
        QTest::addColumn<QList<int>>("changed");  // rows whose shown fields changed
        const QList<int> none;
        QTest::newRow("nothing changed") << QStringLiteral("a b c d") << false << none << none << none;
        QTest::newRow("a copy arrived") << QStringLiteral("a b b2 c d") << false << QList<int>{2}
                                        << none << none;
        // Insertions are reported front to back with rows as they stand at that moment: "0" goes
        // in at 0, which makes five rows, and then "e" goes in at 5.
        QTest::newRow("two arrived apart") << QStringLiteral("0 a b c d e") << false
                                           << QList<int>{0, 5} << none << none;
        QTest::newRow("one went") << QStringLiteral("a c d") << false << none << QList<int>{1} << none;
        // Neighbouring rows leave as one run. "b" and "c" were rows 1 and 2, and a single removal
        // starting at 1 is expected.
        QTest::newRow("two neighbours went") << QStringLiteral("a d") << false << none << QList<int>{1} << none;
        QTest::newRow("one grew") << QStringLiteral("a b* c d") << false << none << none << QList<int>{1};
        // Removals come first and run from the back, so the earlier row numbers stay valid: "d"
        // goes from 3, then "a" from 0, leaving "b c". Then "c2 e" goes in as one run at 2, and
        // the grown "b" is row 0.
        QTest::newRow("all at once") << QStringLiteral("b* c c2 e") << false << QList<int>{2}
                                     << QList<int>{3, 0} << QList<int>{0};
        // With no name in common there is nothing to keep, so the model resets instead of removing
        // four rows and inserting two.
        QTest::newRow("another folder") << QStringLiteral("x y") << true << none << none << none;
        // Inserting and removing cannot express a changed order of kept rows, so this is a reset
        // even though the names are the same.
        QTest::newRow("entries changed places") << QStringLiteral("b a c d") << true << none << none
                                                << none;
        QTest::newRow("emptied") << QString() << true << none << none << none;
    }
    void fileModelKeepsTheRowsOfAReload() {
        QFETCH(QString, after);
        QFETCH(bool, reset);
        QFETCH(QList<int>, inserted);
        QFETCH(QList<int>, removed);
        QFETCH(QList<int>, changed);
        // Builds a listing as a fresh read of the folder would: file() gives new ids, so the model
        // cannot pair the rows by id and has to go by other fields.
        const auto listing = [](const QString& names) {
            QList<FileItem> items;
            for (QString name : names.split(u' ', Qt::SkipEmptyParts)) {
                const bool grew = name.endsWith(u'*');
                // The star is a mark for the test and must go before the item is made; otherwise
                // "b*" would be a new name, and the row would count as replaced instead of
                // changed.
                name.remove(u'*');
                items.append(file(name));
                if (grew)
                    items.last().sizeBytes = 20;
            }
            return items;
        };
        FileListModel model;
        // Filled before the spies are attached, so the reset of this first fill is not counted
        // below.
        model.setItems(listing(QStringLiteral("a b c d")));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        const QList<FileItem> reloaded = listing(after);
        model.setItems(reloaded);
        // However few signals are sent, the model must end up holding the new listing, not old
        // items that merely look alike.
        QCOMPARE(model.items(), reloaded);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        QList<int> firstRows;
        // The arguments of rowsInserted and rowsRemoved are parent, first and last; index 1 is the
        // first row of the run.
        for (const auto& args : insertions)
            firstRows.append(args.at(1).toInt());
        QCOMPARE(firstRows, inserted);
        firstRows.clear();
        for (const auto& args : removals)
            firstRows.append(args.at(1).toInt());
        QCOMPARE(firstRows, removed);
        // Rows that kept their entry learn the new ids in one notice; only changed ones redraw.
        QList<int> redrawn;
        for (const auto& args : changes) {
            // The third argument of dataChanged lists the changed roles. An empty list means that
            // the whole row may have changed, which is what counts as a redraw here.
            const auto roles = args.at(2).value<QList<int>>();
            if (roles.isEmpty())
                redrawn.append(args.at(0).toModelIndex().row());
            else
                QCOMPARE(roles, (QList<int>{FileListModel::ItemIdRole, FileListModel::IsSelectedRole}));
        }
        QCOMPARE(redrawn, changed);
        // Allows one notice per redrawn row plus the one for the ids. For "one grew" that is at
        // most two signals, so a notice per kept row would fail.
        QVERIFY(changes.size() <= changed.size() + 1);

        // A selection made after the reload uses the new ids.
        if (!reloaded.isEmpty()) {
            model.setSelectedIDs({reloaded.last().id});
            QCOMPARE(model.selectedCount(), 1);
            QVERIFY(model.index(int(reloaded.size() - 1)).data(FileListModel::IsSelectedRole).toBool());
            QCOMPARE(model.itemWithId(reloaded.last().id.toString()), reloaded.last());
        }
    }

    // The steps build on one another: every setItems below starts from the rows the previous one
    // left, and the spies for inserted, removed and reset rows are not cleared in between.
    void queueModelKeepsRowsByIdentity() {
        QueueListModel model;
        const QueueItem a = entry(QStringLiteral("a"));
        const QueueItem b = entry(QStringLiteral("b"));
        model.setItems({a, b});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // A new batch goes in front; a status change touches its row.
        const QueueItem c = entry(QStringLiteral("c"));
        // A copy of "b" with the same id, so the model must see a new status on a known entry, not
        // a new entry.
        QueueItem running = b;
        running.status = QueueItemStatus::transferring(0.5, 5, 10);
        model.setItems({c, a, running});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        // Row 2 is the place of "b" after "c" went in at the front; before the insertion it was
        // row 1.
        QCOMPARE(changedRows(changed), QList<int>{2});
        QCOMPARE(model.index(2).data(QueueListModel::FractionRole).toDouble(), 0.5);

        // Removing one entry removes its row only.
        model.setItems({c, running});
        QCOMPARE(removed.size(), 1);
        // The rows were "c a b", so "a" leaves from row 1 and "b" moves up without a reset.
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.index(0).data(QueueListModel::NameRole).toString(), QStringLiteral("c"));

        // Entries that change order: a new queue.
        model.setItems({running, c});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.index(0).data(QueueListModel::NameRole).toString(), QStringLiteral("b"));

        // One entry's new status by its row touches that row; a row holding another entry is
        // left to a full update.
        changed.clear();
        // The model now holds "b" in row 0 and "c" in row 1. The changed "c" therefore fits row 1,
        // and the two refused calls below try row 0, which holds "b", and row 2, which is past the
        // end.
        QueueItem done = c;
        done.status = QueueItemStatus::completed();
        QVERIFY(model.setItemAt(1, done));
        QCOMPARE(changedRows(changed), QList<int>{1});
        QCOMPARE(model.index(1).data(QueueListModel::StatusKindRole).toInt(), int(QueueListModel::Completed));
        QVERIFY(!model.setItemAt(0, done));
        QVERIFY(!model.setItemAt(2, done));
        // The refused calls must send nothing: the list still holds just the row from the accepted
        // one.
        QCOMPARE(changedRows(changed), QList<int>{1});
    }

    // A phone name that is not text is shown in the route as the pane shows it.
    void queueRoutesShowUndecodableNamesAsThePaneDoes() {
        QueueListModel model;
        QueueItem odd = entry(QStringLiteral("caf\uFFFD.txt"));
        odd.sourcePath = ADBClient::decodePhoneText("/sdcard/caf\xe9.txt");
        // The byte e9 does not form valid UTF-8 in this place. The role must show U+FFFD for it,
        // the same character that the name and the destination carry.
        odd.destinationPath = QStringLiteral("/home/u/caf\uFFFD.txt");
        model.setItems({odd});
        QCOMPARE(model.index(0).data(QueueListModel::SourcePathRole).toString(),
                 QStringLiteral("/sdcard/caf\uFFFD.txt"));
        QCOMPARE(model.index(0).data(QueueListModel::DestinationPathRole).toString(),
                 QStringLiteral("/home/u/caf\uFFFD.txt"));
    }

    // Changes go in through the state and are read from the view, and the other way round, so both
    // directions of the link are covered.
    void viewStateMirrorsTheState() {
        ViewState view;
        AppState* state = view.appState();
        QCOMPARE(view.deviceIsConnected(), false);
        QCOMPARE(view.hasDeviceStatusMessage(), false);
        QCOMPARE(view.shortcuts().size(), state->shortcuts().size());
        // The first shortcut is selected from the start. This id is text without braces, while
        // toggleSelection below is given the form with braces.
        QCOMPARE(view.selectedShortcutID(), state->shortcuts().first().id.toString(QUuid::WithoutBraces));

        QSignalSpy message(&view, &ViewState::deviceStatusMessageChanged);
        state->setDeviceStatusMessage(QStringLiteral("adb not found"));
        QCOMPARE(message.size(), 1);
        QCOMPARE(view.deviceStatusMessage(), QStringLiteral("adb not found"));

        // Kept in a variable because its random id is needed afterwards to toggle the item and to
        // look it up in the state.
        const FileItem photo = file(QStringLiteral("photo.jpg"));
        state->setAndroidItems({photo, file(QStringLiteral("song.mp3"))});
        QCOMPARE(view.androidItems()->rowCount(), 2);
        view.toggleSelection(photo.id.toString(), ViewState::Android);
        QVERIFY(state->androidSelectedIDs().contains(photo.id));
        QCOMPARE(view.androidItems()->selectedCount(), 1);
        QCOMPARE(view.androidHasSelection(), true);

        // The filter narrows what the phone pane's model holds.
        view.setAndroidSearchText(QStringLiteral("song"));
        // Two items were set and "song" matches one of their names. The state still has both; the
        // model is what shrinks.
        QCOMPARE(view.androidItems()->rowCount(), 1);

        view.setFocusedBrowserSide(ViewState::Mac);
        // The view has its own enums for QML, and setting them must arrive as the matching values
        // of the state's enums.
        QCOMPARE(state->focusedBrowserSide(), BrowserSide::mac);
        view.setMacViewMode(ViewState::Grid);
        QCOMPARE(state->macViewMode(), PaneViewMode::grid);
    }

    void qmlBindingsFollowTheState() {
        ViewHarness views;
        // Declared after the harness and before the component and the created object, so it is
        // destroyed after the bindings that read it and before the engine.
        ViewState viewState;
        AppState* state = viewState.appState();
        // Set before the component is created, since the bindings look the name up in the root
        // context when they first run.
        views.engine().rootContext()->setContextProperty(QStringLiteral("viewState"), &viewState);
        QQmlComponent component(&views.engine());
        component.setData("import QtQml\nimport Pellora.Views\nQtObject {\n"
                          "  property string speed: viewState.transferSpeedLabel\n"
                          "  property bool refreshing: viewState.isRefreshingDevice\n"
                          "  property bool isState: viewState instanceof ViewState\n}",
                          QUrl());
        // An object created without a parent belongs to the caller, hence the unique_ptr.
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("speed").toString(), QStringLiteral("\u2014"));
        QVERIFY(view->property("isState").toBool());
        // The bindings run again inside the setters, as part of their change signals, so the new
        // values can be read below without waiting for the event loop.
        state->setTransferSpeedLabel(QStringLiteral("2 MB/s"));
        state->setIsRefreshingDevice(true);
        QCOMPARE(view->property("speed").toString(), QStringLiteral("2 MB/s"));
        QVERIFY(view->property("refreshing").toBool());
    }

    // A pane must load in a window without a state being handed to it; the title given in the QML
    // text shows that the returned item is that pane.
    void viewsLoadInAWindow() {
        ViewHarness views;
        QQuickItem* pane = views.show(QStringLiteral("FilePaneView { title: 'Mac' }"));
        QVERIFY(pane);
        QCOMPARE(pane->property("title").toString(), QStringLiteral("Mac"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class has no meta-object code to link.
QTEST_MAIN(ViewModelsTest)
#include "tst_viewmodels.moc"
