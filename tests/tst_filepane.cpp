// The file pane and its item views: the icon tables and location line, then the pane in an
// offscreen window with recording callbacks.
#include "Theme/AppTheme.h"
#include "Views/FileItemLooks.h"
#include "Views/FileListModel.h"
#include "Views/ViewState.h"
#include "support/RecordingDesktopServices.h"
#include "support/ViewHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives each item a fresh id, so two items with the same name still count as different in a
// selection. Files get a size of 10 bytes; a folder keeps whatever size a new FileItem has.
FileItem item(const QString& name, bool isDirectory = false,
              const QString& folder = QStringLiteral("/sdcard")) {
    FileItem made;
    made.id = QUuid::createUuid();
    made.name = name;
    made.path = folder + QLatin1Char('/') + name;
    made.isDirectory = isDirectory;
    if (!isDirectory)
        made.sizeBytes = 10;
    return made;
}

// The number in the name is the index, so files(3) gives f0.txt, f1.txt and f2.txt, and a test can
// tell from a row's name which item it shows. A count of 0 gives an empty list.
QList<FileItem> files(int count) {
    QList<FileItem> made;
    for (int i = 0; i < count; ++i)
        made.append(item(QStringLiteral("f%1.txt").arg(i)));
    return made;
}

// The visual tree, depth first: delegates and popups are not QObject children of the pane.
void collect(QQuickItem* under, const QString& objectName, QList<QQuickItem*>& found) {
    for (QQuickItem* child : under->childItems()) {
        // isVisible() also takes the ancestors into account, so an item inside a hidden parent is
        // left out. The walk goes on below a match, and matches are listed in child order, which
        // is what tests rely on when they take the last one as the second item.
        if (child->objectName() == objectName && child->isVisible())
            found.append(child);
        collect(child, objectName, found);
    }
}

QList<QQuickItem*> visibleItems(QQuickItem* under, const QString& objectName) {
    QList<QQuickItem*> found;
    collect(under, objectName, found);
    return found;
}

// Builds the expected log in the form that Pane::log() returns, so the two lists can be compared
// directly. Without arguments it gives an empty list, meaning that no callback ran.
QStringList lines(std::initializer_list<const char*> texts) {
    QStringList made;
    for (const char* text : texts)
        made.append(QString::fromUtf8(text));
    return made;
}

// A named colour of the light appearance, which the views use unless told otherwise.
QColor themeColour(const QString& name) {
    // The lookup goes by property name at run time. A misspelt name does not stop the build; it
    // gives an invalid colour, and the comparison that uses it fails.
    const AppTheme theme;
    return theme.property(name.toLatin1().constData()).value<QColor>();
}

// Maps to scene coordinates because the mouse functions of QTest take a position in the window,
// not in the item. The result is rounded to whole pixels.
QPoint centre(QQuickItem* target) {
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

// A pane with a model filled from C++ and callbacks that write what they were called with to
// `log`, one line per call.
class Pane {
public:
    // `fields` is pasted into the body of the root object, so it may hold property values, signal
    // handlers and functions. The model is filled first but handed over only after the QML has
    // been created, so the pane starts without items and has to follow the assignment.
    explicit Pane(const QString& fields, const QList<FileItem>& items = {}) {
        model.setItems(items);
        root = views.show(QStringLiteral(R"(
FilePaneView {
    property string log
    function record(what) { log += what + "\n" }
    %1
})")
                              .arg(fields));
        // A null root means that the QML could not be shown. It is left for the test to check,
        // because a failed check inside a constructor would not end the calling test. Mouse and
        // key events need an exposed window, hence the wait.
        if (root) {
            root->setProperty("items", QVariant::fromValue(&model));
            QVERIFY(QTest::qWaitForWindowExposed(views.window()));
        }
    }

    QStringList log() const {
        // Dropping empty parts removes the piece after the last line break. A record with an empty
        // value still survives because of its leading word: an emptied search text is logged as
        // "text " with the blank, which is not an empty part.
        return root->property("log").toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void clearLog() { root->setProperty("log", QString()); }

    // The one visible item with this name, after the views have laid out.
    QQuickItem* one(const QString& objectName) {
        QList<QQuickItem*> found;
        // Keeps the event loop running until at least one match is visible or the wait times out.
        // The outcome is ignored because the size check below covers it: no match and several
        // matches both give null.
        const bool appeared = QTest::qWaitFor([&] {
            found = visibleItems(views.window()->contentItem(), objectName);
            return !found.isEmpty();
        });
        Q_UNUSED(appeared);
        return found.size() == 1 ? found.first() : nullptr;
    }
    // Looks once, without waiting. To check that something is absent, a test first waits with
    // one() for something that must be there; otherwise a view that is not laid out yet would pass
    // as one that shows nothing.
    QList<QQuickItem*> all(const QString& objectName) const {
        return visibleItems(views.window()->contentItem(), objectName);
    }
    void click(QQuickItem* target, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(views.window(), button, {}, centre(target));
    }
    void doubleClick(QQuickItem* target) {
        QTest::mouseDClick(views.window(), Qt::LeftButton, {}, centre(target));
    }

    ViewHarness views;
    FileListModel model;
    // Set from views.show() and null when that fails, so tests check it before they use the pane.
    QQuickItem* root = nullptr;
};

// Leaves out selectAction on purpose of the results below: without it a click on an item falls
// back to toggling, so panes built from this log "toggle b" where others log "select b". Tests
// that need selection add the callback after it.
const QString kRecordingItemActions = QStringLiteral(R"(
    toggleAction: function(item) { record("toggle " + item.name) }
    openAction: function(item) { record("open " + item.name) }
    focusAction: function() { record("focus") }
    toggleSelectAllAction: function() { record("toggleAll") }
)");

} // namespace

class FilePaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- Icon tables and location line ------------------------------------------------------

    void iconTables_data() {
        // Each name has two expected looks, because the list and the grid use separate tables.
        // They differ for pictures: the list draws the plain document symbol, the grid a photo
        // symbol in the folder colour.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rowSymbol");
        QTest::addColumn<QString>("rowTint");
        QTest::addColumn<QString>("gridSymbol");
        QTest::addColumn<QString>("gridTint");
        const QString secondary = QStringLiteral("inkSecondary");
        QTest::newRow("photo, upper case") << "IMG_1.JPG"
                                           << "doc.fill" << secondary << "photo"
                                           << "folderBlue";
        // The upper-case HEIC among lower-case names checks that the suffix is compared without
        // regard to case for pictures, as the MP3 and MOV rows do for sound and film.
        for (const char* image : {"a.jpeg", "a.png", "a.HEIC", "a.webp"})
            QTest::newRow(image) << image << "doc.fill" << secondary << "photo"
                                 << "folderBlue";
        QTest::newRow("mp3") << "song.MP3"
                             << "music.note"
                             << "systemPink"
                             << "music.note"
                             << "systemPink";
        QTest::newRow("m4a") << "a.m4a"
                             << "music.note"
                             << "systemPink"
                             << "music.note"
                             << "systemPink";
        QTest::newRow("mov") << "clip.MOV"
                             << "film"
                             << "systemPurple"
                             << "film"
                             << "systemPurple";
        QTest::newRow("mp4") << "a.mp4"
                             << "film"
                             << "systemPurple"
                             << "film"
                             << "systemPurple";
        QTest::newRow("zip") << "a.zip"
                             << "doc.zipper"
                             << "systemOrange"
                             << "doc.zipper"
                             << "systemOrange";
        QTest::newRow("txt") << "notes.txt"
                             << "doc.text" << secondary << "doc.text" << secondary;
        // A name that consists of the suffix alone still counts as having it, so a hidden-style
        // file called ".txt" gets the text symbol.
        QTest::newRow("only the suffix") << ".txt"
                                         << "doc.text" << secondary << "doc.text" << secondary;
        // Only the last suffix decides. For "a.tar.gz" that is "gz", which has no entry and falls
        // back to the plain document; for "a.zip.part" it is "part", so the "zip" in the middle
        // must not bring up the archive symbol.
        QTest::newRow("tar.gz") << "a.tar.gz"
                                << "doc.fill" << secondary << "doc.fill" << secondary;
        QTest::newRow("suffix inside the name") << "a.zip.part"
                                                << "doc.fill" << secondary << "doc.fill" << secondary;
        QTest::newRow("no suffix") << "README"
                                   << "doc.fill" << secondary << "doc.fill" << secondary;
    }
    void iconTables() {
        QFETCH(QString, name);
        QFETCH(QString, rowSymbol);
        QFETCH(QString, rowTint);
        QFETCH(QString, gridSymbol);
        QFETCH(QString, gridTint);
        // Symbol and tint are compared as one value. The parentheses around the braces are needed
        // because the comma inside them would otherwise split the macro's arguments.
        QCOMPARE(FileItemLooks::rowLook(name), (FileItemLooks::Look{rowSymbol, rowTint}));
        QCOMPARE(FileItemLooks::gridLook(name), (FileItemLooks::Look{gridSymbol, gridTint}));
    }

    void locationLine_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The last part of the path is the item itself and is dropped, and the storage prefix
        // turns into "Internal Storage". So "/sdcard/DCIM/Camera/a.jpg" leaves DCIM and Camera
        // after it.
        QTest::newRow("sdcard") << "/sdcard/DCIM/Camera/a.jpg"
                                << "Internal Storage \u203A DCIM \u203A Camera";
        QTest::newRow("emulated") << "/storage/emulated/0/Download/b.pdf"
                                  << "Internal Storage \u203A Download";
        QTest::newRow("storage root") << "/sdcard/c.txt"
                                      << "Internal Storage";
        // The slash at the end does not make Album a parent folder: it is still the item itself,
        // so only Music remains.
        QTest::newRow("trailing slash") << "/sdcard/Music/Album/"
                                        << "Internal Storage \u203A Music";
        QTest::newRow("bare name") << "c.txt"
                                   << "Internal Storage";
        // Dropping "data" leaves no folder at all, and an empty remainder reads as the storage
        // root, just as a bare file name does.
        QTest::newRow("under the root, like the storage root") << "/data"
                                                               << "Internal Storage";
        // A path outside the two known prefixes is spelled out from its first folder, so the user
        // can tell another storage from the internal one.
        QTest::newRow("other storage") << "/storage/1234-ABCD/DCIM/a.jpg"
                                       << "storage \u203A 1234-ABCD \u203A DCIM";
    }
    void locationLine() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileItemLooks::locationLine(path), expected);
    }

    // ---- Header -------------------------------------------------------------------------------

    // Each tool as "-" (not shown), "d" (disabled), "e" (enabled) or "h" (enabled, highlighted),
    // in the order back, home, choose folder, new folder, refresh, list view, grid view.
    void tools_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("expected");
        const QString back = QStringLiteral("backAction: function() { record('back') }\n");
        const QString home = QStringLiteral("homeAction: function() { record('home') }\n");
        const QString choose = QStringLiteral("chooseFolderAction: function() { record('choose') }\n");
        const QString newFolder = QStringLiteral("newFolderAction: function() { record('new') }\n");
        const QString refresh = QStringLiteral("refreshAction: function() { record('refresh') }\n");
        // Back, refresh and the two view tools keep their place when they cannot be used, while
        // home, choose folder and new folder are left out altogether.
        QTest::newRow("no callbacks, no view mode") << QString() << "d - - - d d d";
        // A pane with a view mode enables both view tools and highlights the one for the current
        // mode: "h e" for the list here, "e h" for the grid in the next row.
        QTest::newRow("phone pane, list")
            << back + refresh + QStringLiteral("hasViewMode: true; viewMode: ViewState.List")
            << "e - - - e h e";
        QTest::newRow("mac pane, grid") << back + home + choose + newFolder + refresh +
                                               QStringLiteral("hasViewMode: true; viewMode: ViewState.Grid")
                                        << "e e e e e e h";
        // The three folder tools appear as a group: one callback is enough to show all of them,
        // and the two without a callback are drawn disabled.
        QTest::newRow("only new folder") << newFolder << "d d d e d d d";
    }
    void tools() {
        QFETCH(QString, fields);
        QFETCH(QString, expected);
        Pane pane(fields);
        QVERIFY(pane.root);
        // The back tool is shown in all the rows above, so waiting for it makes sure the header is
        // laid out. Without this wait a tool that is merely late would be written down as "-" by
        // the single look below.
        QVERIFY(pane.one(QStringLiteral("tool.back")));
        QStringList states;
        for (const char* name :
             {"back", "home", "chooseFolder", "newFolder", "refresh", "listView", "gridView"}) {
            const auto found = pane.all(QStringLiteral("tool.") + QLatin1String(name));
            if (found.isEmpty()) {
                states << QStringLiteral("-");
                continue;
            }
            QQuickItem* tool = found.first();
            const bool enabled = tool->property("clickable").toBool();
            // Ties the look to the behaviour: a tool that cannot be clicked must also be drawn at
            // 0.45 opacity, and one that can be clicked at full opacity.
            QCOMPARE(tool->opacity(), enabled ? 1.0 : 0.45);
            // The highlight is read only for an enabled tool, so a disabled one reads "d" even if
            // it is highlighted as well.
            states << (!enabled                                 ? QStringLiteral("d")
                       : tool->property("highlighted").toBool() ? QStringLiteral("h")
                                                                : QStringLiteral("e"));
        }
        QCOMPARE(states.join(QLatin1Char(' ')), expected);
    }

    void toolClicksCallTheirCallbackOrWriteTheViewMode() {
        // The home callback is what brings the choose-folder tool on screen, disabled, so that it
        // can be clicked here. The view mode handler only records and does not assign, so the pane
        // stays in grid mode for both view tools, which write 0 for the list and 1 for the grid.
        Pane pane(QStringLiteral(R"(
            backAction: function() { record("back") }
            homeAction: function() { record("home") }
            refreshAction: function() { record("refresh") }
            hasViewMode: true
            viewMode: ViewState.Grid
            onViewModeEdited: mode => record("mode " + mode)
        )"));
        QVERIFY(pane.root);
        for (const char* name : {"back", "home", "chooseFolder", "refresh", "listView", "gridView"})
            pane.click(pane.one(QStringLiteral("tool.") + QLatin1String(name)));
        // The disabled choose-folder tool calls nothing; the shown mode is written again.
        QCOMPARE(pane.log(), lines({"back", "home", "refresh", "mode 0", "mode 1"}));
    }

    // ---- Select all ---------------------------------------------------------------------------

    void selectAllCheckbox_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("help");
        // An empty pane must not read as "all selected", although zero of zero items are selected.
        // The box stays empty and is disabled even though the action is there.
        QTest::newRow("no items") << 0 << 0 << true << "square"
                                  << "inkTertiary" << 0.45 << "Select all";
        QTest::newRow("none selected (a foreign id only)") << 3 << 0 << true << "square"
                                                           << "inkTertiary" << 1.0 << "Select all";
        QTest::newRow("some") << 3 << 1 << true << "minus.square.fill"
                              << "accent" << 1.0 << "Select all";
        QTest::newRow("all") << 3 << 3 << true << "checkmark.square.fill"
                             << "accent" << 1.0 << "Deselect all";
        // Without an action the symbol and the help text still follow the selection; only the tint
        // and the opacity show that the box cannot be used.
        QTest::newRow("all, no action") << 3 << 3 << false << "checkmark.square.fill"
                                        << "inkTertiary" << 0.45 << "Deselect all";
    }
    void selectAllCheckbox() {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(bool, hasAction);
        QFETCH(QString, symbol);
        QFETCH(QString, tint);
        QFETCH(double, opacity);
        QFETCH(QString, help);
        const QList<FileItem> items = files(count);
        // The second variant keeps the focus callback, so a click on the disabled box leaves a
        // trace in the log and can be told from a click that was lost.
        Pane pane(hasAction ? kRecordingItemActions
                            : QStringLiteral("focusAction: function() { record('focus') }"),
                  items);
        QVERIFY(pane.root);
        // The set starts with an id that belongs to none of the items. With all three selected it
        // holds four ids, and with none selected it holds one, so comparing the size of the set
        // with the number of items, or testing it for emptiness, would give the wrong symbol.
        QSet<QUuid> ids{QUuid::createUuid()};
        for (int i = 0; i < selected; ++i)
            ids.insert(items.at(i).id);
        // Applied after the pane is on screen, so the checkbox has to follow a change of the
        // selection and not just read it at the start.
        pane.model.setSelectedIDs(ids);

        QQuickItem* checkbox = pane.one(QStringLiteral("selectAll"));
        QVERIFY(checkbox);
        QQuickItem* icon = pane.one(QStringLiteral("selectAllIcon"));
        QCOMPARE(icon->property("name").toString(), symbol);
        QCOMPARE(icon->property("color").value<QColor>(), themeColour(tint));
        QCOMPARE(icon->opacity(), opacity);
        QCOMPARE(checkbox->property("help").toString(), help);
        // In the rows above full opacity goes together with a usable box, so this column also says
        // whether a click should reach the action.
        const bool enabled = opacity == 1.0;
        QCOMPARE(checkbox->property("clickable").toBool(), enabled);

        // The click focuses the pane first; a disabled box lets the click through to the pane.
        pane.click(checkbox);
        QCOMPARE(pane.log(), enabled ? lines({"focus", "toggleAll"}) : lines({"focus"}));

        // The grid shows the bar only with an action, reading as the tooltip does.
        pane.root->setProperty("hasViewMode", true);
        pane.root->setProperty("viewMode", int(ViewState::Grid));
        // Waits for the grid before the single looks below, which would otherwise count what is
        // visible halfway through the switch.
        QVERIFY(pane.one(QStringLiteral("itemGrid")));
        QCOMPARE(pane.all(QStringLiteral("gridSelectAllBar")).size(), hasAction ? 1 : 0);
        QCOMPARE(pane.all(QStringLiteral("columnHeaders")).size(), 0);
        if (hasAction)
            QCOMPARE(pane.one(QStringLiteral("gridSelectAllText"))->property("text").toString(), help);
    }

    void nameHeaderFollowsItemLocation() {
        // Starts with the location shown and then switches it off in the same pane, so the header
        // text has to follow the property after creation too.
        Pane pane(QStringLiteral("showsItemLocation: true"));
        QVERIFY(pane.root);
        QCOMPARE(pane.one(QStringLiteral("nameHeader"))->property("text").toString(),
                 QStringLiteral("Name / Location"));
        pane.root->setProperty("showsItemLocation", false);
        QCOMPARE(pane.one(QStringLiteral("nameHeader"))->property("text").toString(), QStringLiteral("Name"));
    }

    // ---- Item events --------------------------------------------------------------------------

    void itemEvents_data() {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("hasSelect");
        QTest::addColumn<bool>("hasOpen");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("expected");
        // The same seven gestures run for both layouts, with the object names of the row and its
        // checkbox swapped for those of the tile and its badge. The footer row is added once, for
        // the list only.
        for (const bool grid : {false, true}) {
            const char* layout = grid ? "grid: " : "list: ";
            const QString item = QLatin1String(grid ? "fileGridCell" : "fileRow");
            const QString check = QLatin1String(grid ? "cellBadge" : "rowCheckbox");
            QTest::addRow("%sclick selects", layout)
                << grid << true << true << u"click "_s + item << lines({"select b"});
            // Toggling is the fallback for a missing select callback, so a pane that cannot select
            // still reacts to a click on an item.
            QTest::addRow("%sclick toggles without select", layout)
                << grid << false << true << u"click "_s + item << lines({"toggle b"});
            // The check control lies on the item, so its click must not pass through: "select b"
            // in the log as well would mean that both handled it.
            QTest::addRow("%scheck control toggles only", layout)
                << grid << true << true << u"click "_s + check << lines({"toggle b"});
            // A double click contains two presses, but the first action may run only once. For the
            // check control this matters most, since a second toggle would undo the first.
            QTest::addRow("%sdouble click selects, then opens", layout)
                << grid << true << true << u"double "_s + item << lines({"select b", "open b"});
            QTest::addRow("%sdouble click on the check control toggles, then opens", layout)
                << grid << true << true << u"double "_s + check << lines({"toggle b", "open b"});
            QTest::addRow("%sdouble click without open", layout)
                << grid << true << false << u"double "_s + item << lines({"select b"});
            QTest::addRow("%sempty area focuses", layout)
                << grid << true << true << "empty" << lines({"focus"});
        }
        QTest::newRow("footer focuses") << false << true << true << "click footerLeading" << lines({"focus"});
    }
    void itemEvents() {
        QFETCH(bool, grid);
        QFETCH(bool, hasSelect);
        QFETCH(bool, hasOpen);
        QFETCH(QString, gesture);
        QFETCH(QStringList, expected);
        QString fields = QStringLiteral(R"(
            toggleAction: function(item) { record("toggle " + item.name) }
            focusAction: function() { record("focus") }
            footerLeading: "2 items"
        )");
        // These two callbacks are added by flag because leaving one out changes what the pane
        // does: a click toggles without selectAction, and a double click does no more than a
        // single one without openAction.
        if (hasSelect)
            fields += QStringLiteral("selectAction: function(item) { record('select ' + item.name) }\n");
        if (hasOpen)
            fields += QStringLiteral("openAction: function(item) { record('open ' + item.name) }\n");
        if (grid)
            fields += QStringLiteral("hasViewMode: true; viewMode: ViewState.Grid\n");
        Pane pane(fields, {item(QStringLiteral("a")), item(QStringLiteral("b"))});
        QVERIFY(pane.root);
        QVERIFY(pane.one(QLatin1String(grid ? "itemGrid" : "itemList")));

        // A gesture is either "empty" or two words, the kind of click and the object name to
        // click, such as "double rowCheckbox".
        const QStringList words = gesture.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("empty")) {
            QQuickItem* area = pane.one(QLatin1String(grid ? "itemGrid" : "itemList"));
            // Two items fill only the top of the area, so a point 20 above its bottom edge lies
            // below them.
            QTest::mouseClick(pane.views.window(), Qt::LeftButton, {},
                              area->mapToScene(QPointF(area->width() / 2, area->height() - 20)).toPoint());
        } else {
            QList<QQuickItem*> targets;
            // The list is fetched again on every try, so `targets` holds the items from the look
            // that succeeded. There is one footer, but two of anything that belongs to an item.
            QTRY_COMPARE((targets = pane.all(words.at(1))).size(),
                         words.at(1).startsWith(QLatin1String("footer")) ? 1 : 2);
            // The second item, so that a fault that always picks the first shows.
            QQuickItem* target = targets.last();
            if (words.first() == QLatin1String("double"))
                pane.doubleClick(target);
            else
                pane.click(target);
        }
        QCOMPARE(pane.log(), expected);
    }

    // The row's check control is as tall as its symbol, not as the row; a tile shorter than its
    // grid row leaves the rest of the row to the pane.
    void clicksBesideTheCheckControlOrTheTile_data() {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list: above the check control selects") << false << lines({"select b"});
        QTest::newRow("grid: above a one-line tile focuses the pane") << true << lines({"focus"});
    }
    void clicksBesideTheCheckControlOrTheTile() {
        QFETCH(bool, grid);
        QFETCH(QStringList, expected);
        Pane pane(kRecordingItemActions + QStringLiteral(R"(
            selectAction: function(item) { record("select " + item.name) }
            showsItemLocation: true
        )") + (grid ? u"hasViewMode: true; viewMode: ViewState.Grid"_s : QString()),
                  {item(QStringLiteral("a")), item(QStringLiteral("b"))});
        QVERIFY(pane.root);
        QList<QQuickItem*> targets;
        QTRY_COMPARE((targets = pane.all(QLatin1String(grid ? "fileGridCell" : "rowCheckboxIcon"))).size(),
                     2);
        QQuickItem* target = targets.last();
        // For the list the point lies 3 above the checkbox symbol, outside it but still in the
        // row. For the grid it lies 2 below the top edge of the cell item, in the strip that the
        // shorter tile does not cover. Both y values are relative to the target, so a change in
        // row height does not break the test.
        const QPointF point = grid ? QPointF(target->width() / 2, 2) : QPointF(target->width() / 2, -3);
        QTest::mouseClick(pane.views.window(), Qt::LeftButton, {}, target->mapToScene(point).toPoint());
        QCOMPARE(pane.log(), expected);
    }

    void contextMenu_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QString>("expectedDesktop");
        // The empty string stands for the separator, which is counted as a menu entry but has no
        // text.
        const QStringList mac = lines({"Open", "Reveal in Finder", "", "Copy Path"});
        const QString both = QStringLiteral("showsMacContextMenu: true; showsOpenContextMenu: true");
        const QString macOnly = QStringLiteral("showsMacContextMenu: true");
        const QString openOnly = QStringLiteral("showsOpenContextMenu: true");
        // With both flags set the full menu wins over the one with "Open" alone. A file is then
        // opened by the desktop and leaves the pane's log empty, while a folder in the next row
        // goes to openAction so that the pane can enter it.
        QTest::newRow("mac, open a file") << both << false << mac << "Open" << lines({}) << "open /tmp/a";
        QTest::newRow("mac, open a folder") << macOnly << true << mac << "Open" << lines({"open a"}) << "";
        QTest::newRow("mac, reveal") << macOnly << false << mac << "Reveal in Finder" << lines({})
                                     << "reveal /tmp/a";
        QTest::newRow("mac, copy path")
            << macOnly << false << mac << "Copy Path" << lines({}) << "copy /tmp/a";
        // Here the same kind of file goes to openAction instead, because this menu leaves opening
        // to the owner of the pane.
        QTest::newRow("open only, a file")
            << openOnly << false << lines({"Open"}) << "Open" << lines({"open a"}) << "";
        QTest::newRow("no menu") << QString() << false << lines({}) << QString() << lines({}) << "";
    }
    void contextMenu() {
        QFETCH(QString, flags);
        QFETCH(bool, isDirectory);
        QFETCH(QStringList, entries);
        QFETCH(QString, choice);
        QFETCH(QStringList, expectedLog);
        QFETCH(QString, expectedDesktop);
        // Collects the open and reveal requests so that the checks can read them. It is created
        // before the pane and lives until the end of the test, which covers the whole time in
        // which the menu may call it.
        RecordingDesktopServices desktop;
        // A known text makes a copy visible as a change. The clipboard outlives a data row, so
        // without this a path copied by an earlier row could be taken for a result of this one.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        Pane pane(kRecordingItemActions + flags,
                  {item(QStringLiteral("a"), isDirectory, QStringLiteral("/tmp"))});
        QVERIFY(pane.root);
        QQuickItem* row = pane.one(QStringLiteral("fileRow"));
        QVERIFY(row);
        pane.click(row, Qt::RightButton);

        // Looked up right after the click and under the row, so the menu has to exist as a child
        // of the row by then; only its opening is waited for.
        auto* menu = row->findChild<QObject*>(QStringLiteral("contextMenu"));
        if (entries.isEmpty()) {
            // Without a menu the right click must do nothing else either: it neither toggles the
            // item nor reports focus.
            QVERIFY(!menu);
            QVERIFY(pane.log().isEmpty());
            return;
        }
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QStringList shown;
        QQuickItem* chosen = nullptr;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = nullptr;
            // Called by name because the menu is known here only as a QObject. The index runs over
            // separators too, which is why the text of entry 2 in the full menu is empty.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            shown << entry->property("text").toString();
            if (shown.last() == choice)
                chosen = entry;
        }
        QCOMPARE(shown, entries);
        QVERIFY(chosen);
        pane.click(chosen);

        QCOMPARE(pane.log(), expectedLog);
        // Folds the three possible effects into one string, so a row needs a single expected value
        // and an empty one means that the desktop was left alone. If several effects happened, the
        // last one checked is kept, and the comparison fails unless it is the expected one.
        QString desktopCall;
        if (!desktop.openedUrls.isEmpty())
            desktopCall = QStringLiteral("open ") + desktop.openedUrls.first().toLocalFile();
        if (!desktop.revealedUrls.isEmpty())
            desktopCall = QStringLiteral("reveal ") + desktop.revealedUrls.first().toLocalFile();
        if (QGuiApplication::clipboard()->text() != QLatin1String("before"))
            desktopCall = QStringLiteral("copy ") + QGuiApplication::clipboard()->text();
        QCOMPARE(desktopCall, expectedDesktop);
    }

    void aRowsMenuClosesWhenTheListHandsTheRowOn() {
        // 500 rows are far more than fit in the window, so scrolling to the end moves f3.txt well
        // out of the part that the list keeps ready.
        Pane pane(kRecordingItemActions + QStringLiteral("showsMacContextMenu: true"), files(500));
        QVERIFY(pane.root);
        QQuickItem* row = nullptr;
        // The lambda is called again on each try, because rows appear only once the list has laid
        // out. It needs its return type spelled out, since it returns both an item pointer and
        // nullptr.
        QTRY_VERIFY((row = [&]() -> QQuickItem* {
            for (QQuickItem* shown : pane.all(QStringLiteral("fileRow")))
                if (shown->property("name").toString() == QLatin1String("f3.txt"))
                    return shown;
            return nullptr;
        }()));
        pane.click(row, Qt::RightButton);
        // The menu may be destroyed together with its row's content. The guarded pointer then
        // becomes null, which the last check accepts as closed.
        const QPointer<QObject> menu = row->findChild<QObject*>(QStringLiteral("contextMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());

        // Scrolled far away: the row is set aside or shows another item, and the menu is gone.
        QQuickItem* list = pane.one(QStringLiteral("itemList"));
        QVERIFY(list);
        // The content height less the visible height is the furthest scroll position, which puts
        // the last row at the bottom edge.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        QTRY_VERIFY(!row->isVisible() || row->property("name").toString() != QLatin1String("f3.txt"));
        QTRY_VERIFY(!menu || !menu->property("opened").toBool());
    }

    // ---- Item area ----------------------------------------------------------------------------

    void listRowsAreLazyKeepTheirDividersAndSurviveASelection() {
        const QList<FileItem> items = files(500);
        Pane pane(kRecordingItemActions, items);
        QVERIFY(pane.root);
        QVERIFY(pane.one(QStringLiteral("itemList")));
        QList<QQuickItem*> rows;
        QTRY_VERIFY(!(rows = pane.all(QStringLiteral("fileRow"))).isEmpty());
        // The bound is loose on purpose of the check: it does not depend on the window height, yet
        // it fails at once if a row is created for each of the 500 items.
        QVERIFY(rows.size() < 100);
        for (QQuickItem* row : rows) {
            const auto divider = visibleItems(row, QStringLiteral("rowDivider"));
            QCOMPARE(divider.size(), 1);
            // The divider starts 40 from the left and ends exactly at the right edge of its row,
            // whatever the width of the pane.
            QCOMPARE(divider.first()->x(), 40.0);
            QCOMPARE(divider.first()->x() + divider.first()->width(), row->width());
        }

        // A selection change redraws the rows in place.
        pane.model.setSelectedIDs({items.at(1).id});
        // Compares pointers, in order: the very same row items must still be there. A model that
        // reset itself for a selection change would build new rows, losing the scroll position and
        // any open menu.
        QCOMPARE(pane.all(QStringLiteral("fileRow")), rows);
        QStringList selected;
        for (QQuickItem* row : rows) {
            if (row->property("isSelected").toBool())
                selected << row->property("name").toString();
        }
        // The selection was f1.txt alone, so this also catches rows that were kept but not
        // redrawn, and redrawing that marks a neighbour.
        QCOMPARE(selected, lines({"f1.txt"}));

        // Including the last row's divider; no rows, no dividers.
        pane.model.setItems(files(2));
        QTRY_COMPARE(pane.all(QStringLiteral("rowDivider")).size(), 2);
        pane.model.setItems({});
        QTRY_COMPARE(pane.all(QStringLiteral("fileRow")).size(), 0);
        // Needs no retry of its own: a divider is part of a row, and the line above has already
        // waited for the rows to go.
        QCOMPARE(pane.all(QStringLiteral("rowDivider")).size(), 0);
    }

    // With paddings of 12 on both sides and gaps of 10, n columns need 24 + 96n + 10(n - 1). Two
    // need 226 and three 332, so a pane of 200 has room for one and 300 for two. Four need 438, so
    // 400 gives three.
    void gridColumns_data() {
        QTest::addColumn<double>("paneWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow: one column at most 120") << 200.0 << 1;
        QTest::newRow("two") << 300.0 << 2;
        QTest::newRow("three, widened") << 400.0 << 3;
        // The sum is 438, the width at which a fourth column first fits, so rounding the wrong way
        // would drop it to three.
        QTest::newRow("just over four minimums") << 24.0 + 4 * 96 + 3 * 10 << 4;
        // Nine columns need 968 and ten would need 1074, so 1000 gives nine.
        QTest::newRow("wide") << 1000.0 << 9;
    }
    void gridColumns() {
        QFETCH(double, paneWidth);
        QFETCH(int, columns);
        Pane pane(QStringLiteral("hasViewMode: true; viewMode: ViewState.Grid"), files(30));
        QVERIFY(pane.root);
        // Resized after loading, so the grid has to work out its columns again; the retry below
        // gives it time to do so.
        pane.root->setWidth(paneWidth);
        QQuickItem* grid = pane.one(QStringLiteral("itemGrid"));
        QVERIFY(grid);
        QList<QQuickItem*> cells;
        QList<double> lefts;
        // Counts the different left edges, which is the number of columns however many rows are
        // visible. Each call refills `cells` and `lefts`, so after the retry both describe the
        // layout that matched. Sorting makes neighbours in the list neighbours on screen, whatever
        // order the cells were created in.
        const auto columnLefts = [&] {
            cells = pane.all(QStringLiteral("fileGridCell"));
            lefts.clear();
            for (QQuickItem* cell : cells) {
                const double left = cell->mapToItem(grid, QPointF()).x();
                if (!lefts.contains(left))
                    lefts.append(left);
            }
            std::sort(lefts.begin(), lefts.end());
            return lefts.size();
        };
        QTRY_COMPARE(columnLefts(), columns);
        // Cells share out the spare width up to 120. In a grid 400 wide, three columns have 400 -
        // 24 - 20 = 356 between them, about 118.7 each. In one 300 wide, two would get 133 and are
        // held at 120.
        for (QQuickItem* cell : cells)
            QVERIFY(cell->width() >= 96 && cell->width() <= 120);
        const double width = cells.first()->width();
        for (int i = 1; i < lefts.size(); ++i)
            QCOMPARE(lefts.at(i) - lefts.at(i - 1), width + 10);
        // Centred between the 12-point paddings, or starting at the padding when full.
        const double used = columns * width + (columns - 1) * 10;
        // For a grid 300 wide, two cells of 120 and a gap use 250 of the 276 between the paddings,
        // so the first starts at 12 + 13 = 25. The lower bound of 0 keeps the first cell at the
        // padding when nothing is left over.
        QCOMPARE(lefts.first(), 12 + std::max(0.0, grid->width() - 24 - used) / 2);
        // The last column must end before the right padding, with 0.01 allowed for rounding.
        // Running over is accepted only at the minimum width, where cells cannot shrink any
        // further.
        QVERIFY(lefts.first() + used <= grid->width() - 12 + 0.01 || width == 96);
    }

    void itemViewsDrawTheirTablesAndLocation() {
        // The folder is called photos.zip so that its suffix competes with its kind: it has to get
        // the folder symbol and not the one for archives. The first item alone lies in a
        // subfolder, which gives its location line something to show.
        Pane pane(QStringLiteral("showsItemLocation: true"),
                  {item(QStringLiteral("IMG_1.JPG"), false, QStringLiteral("/sdcard/DCIM/Camera")),
                   item(QStringLiteral("photos.zip"), true), item(QStringLiteral("song.MP3"))});
        QVERIFY(pane.root);
        const auto colour = [](const char* name) { return themeColour(QLatin1String(name)); };
        // Reads the icons in visual order, so the comparison also checks that each look sits on
        // the right item.
        const auto looks = [&](const QString& iconName) {
            QList<QPair<QString, QColor>> found;
            for (QQuickItem* icon : pane.all(iconName))
                found.append({icon->property("name").toString(), icon->property("color").value<QColor>()});
            return found;
        };
        QTRY_COMPARE(pane.all(QStringLiteral("rowIcon")).size(), 3);
        QCOMPARE(looks(QStringLiteral("rowIcon")),
                 (QList<QPair<QString, QColor>>{{u"doc.fill"_s, colour("inkSecondary")},
                                                {u"folder.fill"_s, colour("folderBlue")},
                                                {u"music.note"_s, colour("systemPink")}}));
        QCOMPARE(pane.all(QStringLiteral("rowLocation")).first()->property("text").toString(),
                 QStringLiteral("Internal Storage \u203A DCIM \u203A Camera"));

        // The tints follow the appearance.
        auto* theme =
            pane.views.engine().singletonInstance<AppTheme*>(qmlTypeId("Pellora.Views", 1, 0, "AppTheme"));
        QVERIFY(theme);
        // Changes the theme object that this engine's views share, so the icons have to pick up
        // the new colour through their bindings, without being created again. It is set back
        // before the grid checks, because themeColour() gives light colours.
        theme->setDark(true);
        QCOMPARE(pane.all(QStringLiteral("rowIcon")).first()->property("color").value<QColor>(),
                 AppTheme::resolve(AppTheme::Name::inkSecondary, AppTheme::Appearance::dark));
        theme->setDark(false);

        pane.root->setProperty("hasViewMode", true);
        pane.root->setProperty("viewMode", int(ViewState::Grid));
        QTRY_COMPARE(pane.all(QStringLiteral("cellIcon")).size(), 3);
        // The picture changes from the plain document to the photo symbol here, while the other
        // two look the same in both layouts.
        QCOMPARE(looks(QStringLiteral("cellIcon")),
                 (QList<QPair<QString, QColor>>{{u"photo"_s, colour("folderBlue")},
                                                {u"folder.fill"_s, colour("folderBlue")},
                                                {u"music.note"_s, colour("systemPink")}}));
        QCOMPARE(pane.all(QStringLiteral("cellDetail")).first()->property("text").toString(),
                 QStringLiteral("Internal Storage \u203A DCIM \u203A Camera"));
        // Without locations the same line of a tile shows the size. The last item is used because
        // it is a file and so has one.
        pane.root->setProperty("showsItemLocation", false);
        QCOMPARE(pane.all(QStringLiteral("cellDetail")).last()->property("text").toString(),
                 pane.model.items().last().sizeLabel());
    }

    // ---- Search row ---------------------------------------------------------------------------

    void searchRow_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<QString>("placeholder");
        // The search text decides whether the row exists at all; the scope only adds the picker
        // and changes the placeholder, and has no effect by itself.
        QTest::newRow("no search text, whatever the scope")
            << "hasSearchScope: true; searchScope: ViewState.Everywhere" << false << false << "";
        // A pane without a scope has no picker, and its placeholder reads as it does for a search
        // limited to this folder.
        QTest::newRow("text without scope") << "hasSearchText: true" << true << false << "Search this folder";
        QTest::newRow("this folder") << "hasSearchText: true; hasSearchScope: true" << true << true
                                     << "Search this folder";
        QTest::newRow("everywhere")
            << "hasSearchText: true; hasSearchScope: true; searchScope: ViewState.Everywhere" << true << true
            << "Search entire device";
    }
    void searchRow() {
        QFETCH(QString, fields);
        QFETCH(bool, shown);
        QFETCH(bool, picker);
        QFETCH(QString, placeholder);
        Pane pane(fields);
        QVERIFY(pane.root);
        // Waits until the pane is laid out, so that a missing search row in the next check means
        // hidden and not late.
        QVERIFY(pane.one(QStringLiteral("tool.back")));
        QCOMPARE(pane.all(QStringLiteral("searchRow")).size(), shown ? 1 : 0);
        if (!shown)
            return;
        QCOMPARE(pane.all(QStringLiteral("scopePicker")).size(), picker ? 1 : 0);
        QCOMPARE(pane.one(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 placeholder);
    }

    void searchFieldWritesAndTheClearButtonFollowsTheText() {
        // The pane only reports an edit; the text changes because this handler assigns it, as an
        // owner would. The clear callback is left out at first and set later through a function,
        // so both behaviours of the button are tested in one pane.
        Pane pane(QStringLiteral(R"(
            hasSearchText: true
            hasSearchScope: true
            onSearchTextEdited: text => { record("text " + text); searchText = text }
            onSearchScopeEdited: scope => record("scope " + scope)
            function useClearAction() { clearSearchAction = function() { record("clear") } }
        )"));
        QVERIFY(pane.root);
        QQuickItem* field = pane.one(QStringLiteral("searchField"));
        QVERIFY(field);
        QCOMPARE(pane.all(QStringLiteral("clearSearch")).size(), 0);

        // Keys are sent to the window, which passes them to the item with active focus, so the
        // field has to be focused before typing.
        pane.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char key : {'a', 'b'})
            QTest::keyClick(pane.views.window(), key);
        // Each key press reports the whole text so far, not just the new character.
        QCOMPARE(pane.log(), lines({"text a", "text ab"}));
        QQuickItem* clear = pane.one(QStringLiteral("clearSearch"));
        QVERIFY(clear);

        // Without a clear callback the button empties the text itself.
        pane.clearLog();
        // Clearing takes the same way as typing: the empty text is reported, the handler assigns
        // it, and the button disappears because there is nothing left to clear.
        pane.click(clear);
        QCOMPARE(pane.log(), lines({"text "}));
        QCOMPARE(pane.all(QStringLiteral("clearSearch")).size(), 0);
        // Typing left the field following the owner's text.
        QCOMPARE(field->property("text").toString(), QString());

        // With one it calls only that.
        QMetaObject::invokeMethod(pane.root, "useClearAction");
        // Set from the owner's side, since the button is visible only while there is text. The log
        // is emptied after that, so only the click itself is counted.
        pane.root->setProperty("searchText", QStringLiteral("x"));
        pane.clearLog();
        pane.click(pane.one(QStringLiteral("clearSearch")));
        QCOMPARE(pane.log(), lines({"clear"}));

        // Emits the picker's signal directly instead of opening its popup. The index chosen is
        // passed on unchanged as the scope.
        QMetaObject::invokeMethod(pane.one(QStringLiteral("scopePicker")), "activated", Q_ARG(int, 1));
        QCOMPARE(pane.log().last(), QStringLiteral("scope 1"));
    }

    // A press into the pane, on its items or beside them, takes the keyboard focus from the search
    // field, so that the window's keys act on the items again; the press still does its own work.
    // One in the search row leaves the focus in the field.
    void aPressIntoThePaneTakesTheFocusFromTheSearchField_data() {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("target"); // the last visible item of that name, or "empty"
        QTest::addColumn<bool>("fieldKeepsFocus");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list row") << false << u"fileRow"_s << false << lines({"toggle b"});
        QTest::newRow("list check box") << false << u"rowCheckbox"_s << false << lines({"toggle b"});
        QTest::newRow("list, empty area") << false << u"empty"_s << false << lines({"focus"});
        QTest::newRow("column headers") << false << u"nameHeader"_s << false << lines({"focus"});
        QTest::newRow("footer") << false << u"footerLeading"_s << false << lines({"focus"});
        QTest::newRow("grid tile") << true << u"fileGridCell"_s << false << lines({"toggle b"});
        QTest::newRow("grid badge") << true << u"cellBadge"_s << false << lines({"toggle b"});
        QTest::newRow("grid, empty area") << true << u"empty"_s << false << lines({"focus"});
        // The button belongs to the search row, so the user can go on typing after using it. The
        // log stays empty because there is no clear callback here and the edit handler of this
        // test assigns without recording.
        QTest::newRow("clear button in the search row") << false << u"clearSearch"_s << true << QStringList();
    }
    void aPressIntoThePaneTakesTheFocusFromTheSearchField() {
        QFETCH(bool, grid);
        QFETCH(QString, target);
        QFETCH(bool, fieldKeepsFocus);
        QFETCH(QStringList, expected);
        // Assigning the edited text keeps "ab" in the field, without which the clear button would
        // not be there to click.
        Pane pane(kRecordingItemActions + QStringLiteral(R"(
            hasSearchText: true
            footerLeading: "2 items"
            onSearchTextEdited: text => searchText = text
        )") + (grid ? u"hasViewMode: true; viewMode: ViewState.Grid"_s : QString()),
                  {item(QStringLiteral("a")), item(QStringLiteral("b"))});
        QVERIFY(pane.root);
        QQuickItem* field = pane.one(QStringLiteral("searchField"));
        QVERIFY(field);
        pane.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char key : {'a', 'b'})
            QTest::keyClick(pane.views.window(), key);
        // Drops whatever the click into the field has logged, so the comparison at the end covers
        // the press under test alone.
        pane.clearLog();

        if (target == u"empty") {
            QQuickItem* area = pane.one(QLatin1String(grid ? "itemGrid" : "itemList"));
            QTest::mouseClick(pane.views.window(), Qt::LeftButton, {},
                              area->mapToScene(QPointF(area->width() / 2, area->height() - 20)).toPoint());
        } else {
            QTRY_VERIFY(!pane.all(target).isEmpty());
            pane.click(pane.all(target).last());
        }
        QCOMPARE(field->hasActiveFocus(), fieldKeepsFocus);
        // It is not enough that the field loses focus: the pane itself must hold it, or keys meant
        // for the items would reach nothing.
        if (!fieldKeepsFocus)
            QVERIFY(pane.root->hasActiveFocus());
        QCOMPARE(pane.log(), expected);
    }

    // Names keep their leading place whatever their script: a right-to-left name is drawn at the
    // start of the list's name column, next to its icon, and in the middle of a tile's caption.
    void namesStayLeadingWhateverTheirScript_data() {
        // The names mix right-to-left words with a Latin suffix, and one with digits too, because
        // such text changes direction inside a line, and its first letter decides the alignment
        // unless the view sets one.
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin") << u"Holiday.jpg"_s;
        QTest::newRow("Hebrew") << u"תמונות.jpg"_s;
        QTest::newRow("Arabic") << u"صور العطلة.png"_s;
        QTest::newRow("Hebrew with digits") << u"דוח 2024.pdf"_s;
    }
    void namesStayLeadingWhateverTheirScript() {
        QFETCH(QString, name);
        Pane pane(QString(), {item(name)});
        QVERIFY(pane.root);
        QQuickItem* rowName = pane.one(QStringLiteral("rowName"));
        QVERIFY(rowName);
        // The item's box is mapped to the scene so that it can be compared with the span actually
        // drawn. The item's own position says nothing here, as it is the same wherever the text is
        // drawn inside it.
        const QRectF column = rowName->mapRectToScene(QRectF(0, 0, rowName->width(), rowName->height()));
        const QRectF drawn = pane.views.drawnSpan(rowName);
        // An empty span would start at 0 and could pass the next check without anything having
        // been drawn.
        QVERIFY(!drawn.isEmpty());
        // Up to 3 is allowed for the space beside the first glyph. A name drawn at the far end of
        // its column would be off by much more.
        QVERIFY2(drawn.left() - column.left() < 3,
                 qPrintable(u"drawn from %1 in a column from %2"_s.arg(drawn.left()).arg(column.left())));

        pane.root->setProperty("hasViewMode", true);
        pane.root->setProperty("viewMode", int(ViewState::Grid));
        QQuickItem* caption = pane.one(QStringLiteral("cellName"));
        QVERIFY(caption);
        const QRectF box = caption->mapRectToScene(QRectF(0, 0, caption->width(), caption->height()));
        const QRectF centred = pane.views.drawnSpan(caption);
        QVERIFY(!centred.isEmpty());
        // Compares the free space on both sides of the text. Margins of 20 and 22 differ by 2 and
        // pass, while 20 and 24 fail; a name as wide as its box passes with almost none on either
        // side.
        QVERIFY2(qAbs((centred.left() - box.left()) - (box.right() - centred.right())) < 3,
                 qPrintable(u"drawn %1 to %2 in %3 to %4"_s.arg(centred.left())
                                .arg(centred.right())
                                .arg(box.left())
                                .arg(box.right())));
    }

    void focusTokenChangesFocusTheField() {
        // The token starts at a value of its own, and this first assignment must not count as a
        // request, or opening a pane would pull the focus into the search field.
        Pane pane(QStringLiteral("hasSearchText: true; focusSearchToken: 7"));
        QVERIFY(pane.root);
        QQuickItem* field = pane.one(QStringLiteral("searchField"));
        QVERIFY(field);
        // Something that must not happen cannot be waited for, so the event loop gets 50 ms in
        // which a wrong focus change would show.
        QTest::qWait(50);
        QVERIFY(!field->hasActiveFocus());

        // The number itself has no meaning; any change of it asks for the focus, so an owner can
        // ask again by counting up.
        pane.root->setProperty("focusSearchToken", 8);
        QTRY_VERIFY(field->hasActiveFocus());

        // The same value again is no change.
        pane.root->forceActiveFocus();
        QVERIFY(!field->hasActiveFocus());
        pane.root->setProperty("focusSearchToken", 8);
        QVERIFY(!field->hasActiveFocus());
    }
};

QTEST_MAIN(FilePaneTest)
#include "tst_filepane.moc"
