// The transfer queue panel and the status bar, driven by a real window state.
#include "Theme/AppTheme.h"
#include "Views/ViewState.h"
#include "support/FakeTools.h"
#include "support/ShownView.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QueueItem entry(const QString& name, QueueItemStatus status = QueueItemStatus::waiting()) {
    QueueItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.sourcePath = u"/sdcard/DCIM/"_s + name;
    item.destinationPath = u"/home/me/Downloads"_s;
    item.status = status;
    return item;
}

QString text(QQuickItem* item) {
    return item->property("text").toString();
}

void click(ViewHarness& views, QQuickItem* item) {
    QTest::mouseClick(views.window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// A row is 214 points wider than its bar: 12 + 12 padding, a 22-point icon, three gaps of
// 12, the 110-point labels and the 22-point remove button. This width gives a 300-point bar.
constexpr int panelWidthForA300Bar = 514;

const QString queuePanel = u"TransferQueueView { }"_s;
constexpr QSize queueWindow(panelWidthForA300Bar, 700);

QList<QueueItem> numberedEntries(int count) {
    QList<QueueItem> queue;
    for (int i = 0; i < count; ++i)
        queue.append(entry(u"file%1.jpg"_s.arg(i)));
    return queue;
}

// The rows that exist, from the top of the list down (a view adds a new row's item last).
QList<QQuickItem*> rowsTopDown(const ShownView& panel) {
    QList<QQuickItem*> rows = panel.all(u"queueRow"_s);
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return rows;
}

// The names of the rows that lie fully inside the list's visible part, and how many rows exist.
struct RowsInView {
    QStringList names;
    int existing = 0;
};
RowsInView rowsInView(const ShownView& panel) {
    QQuickItem* list = panel.find(u"queueRows"_s);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    RowsInView result;
    for (QQuickItem* row : rowsTopDown(panel)) {
        ++result.existing;
        if (row->isVisible() && shown.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))))
            result.names.append(text(panel.findIn(row, u"queueName"_s)));
    }
    return result;
}

QQuickItem* rowNamed(const ShownView& panel, const QString& name) {
    for (QQuickItem* row : panel.all(u"queueRow"_s))
        if (text(panel.findIn(row, u"queueName"_s)) == name)
            return row;
    return nullptr;
}

} // namespace

class QueuePanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyQueueShowsTheHintAndNoQueueControls() {
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        QVERIFY(panel.find(u"queueEmptyHint"_s)->isVisible());
        QVERIFY(!panel.find(u"queueList"_s)->isVisible());
        QVERIFY(!panel.find(u"queueReminder"_s)->isVisible());
        QVERIFY(!panel.find(u"clearQueueButton"_s)->isVisible());
        QCOMPARE(text(panel.find(u"queueEmptyHint"_s)->childItems().first()),
                 u"Select files and use → or ← to copy between Android and Mac."_s);

        panel.state()->setQueue({entry(u"a.jpg"_s)});
        QVERIFY(!panel.find(u"queueEmptyHint"_s)->isVisible());
        QVERIFY(panel.find(u"queueList"_s)->isVisible());
        QCOMPARE(text(panel.find(u"queueReminder"_s)), u"Copy only — originals are kept"_s);
        QVERIFY(panel.find(u"clearQueueButton"_s)->isVisible());
    }

    void oneRowPerEntryInQueueOrderWithDividersBetween_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one entry") << 1;
        QTest::newRow("three entries") << 3;
    }
    void oneRowPerEntryInQueueOrderWithDividersBetween() {
        QFETCH(int, count);
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        QList<QueueItem> queue;
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names.append(u"file%1.jpg"_s.arg(i));
            queue.append(entry(names.last()));
        }
        panel.state()->setQueue(queue);

        const QList<QQuickItem*> rows = rowsTopDown(panel);
        QCOMPARE(rows.size(), count);
        const QList<QQuickItem*> dividers = panel.all(u"queueDivider"_s);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(text(panel.findIn(rows[i], u"queueName"_s)), names[i]);
            QCOMPARE(dividers[i]->isVisible(), i < count - 1);
        }
        // A short queue does not scroll: the list is as tall as its rows.
        QQuickItem* list = panel.find(u"queueRows"_s);
        QCOMPARE(list->height(), list->property("contentHeight").toReal());
        QVERIFY(!list->property("interactive").toBool());
        QVERIFY(panel.root->implicitHeight() > count * rows.first()->height());
    }

    void aLongQueueScrollsAndEveryRowCanBeReachedAndRemoved() {
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        panel.root->setProperty("maximumHeight", 300);
        const int count = 400;
        const QList<QueueItem> queue = numberedEntries(count);
        panel.state()->setQueue(queue);

        QQuickItem* list = panel.find(u"queueRows"_s);
        QVERIFY(panel.root->implicitHeight() <= 300);
        QVERIFY(list->property("interactive").toBool());
        // Rows exist for what is in view and a margin around it, never for the whole queue.
        const int fitting = int(list->height() / rowNamed(panel, u"file0.jpg"_s)->height()) + 1;
        const int bound = 3 * fitting + 10;
        QVERIFY2(rowsInView(panel).existing <= bound, qPrintable(QString::number(rowsInView(panel).existing)));

        // Dragging the scroll bar's handle down shows every entry in turn; the rows stay few.
        QQuickItem* bar = panel.find(u"queueScrollBar"_s);
        QVERIFY(bar && bar->isVisible());
        auto* handle = bar->property("contentItem").value<QQuickItem*>();
        const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        const QString last = u"file%1.jpg"_s.arg(count - 1);
        QSet<QString> seen;
        int mostRows = 0;
        QTest::mousePress(panel.views.window(), Qt::LeftButton, {}, grip);
        QPoint at = grip;
        for (; at.y() < grip.y() + bar->height() && !seen.contains(last); at.ry() += 1) {
            QTest::mouseMove(panel.views.window(), at);
            const RowsInView now = rowsInView(panel);
            seen.unite(QSet<QString>(now.names.cbegin(), now.names.cend()));
            mostRows = std::max(mostRows, now.existing);
        }
        QTest::mouseRelease(panel.views.window(), Qt::LeftButton, {}, at - QPoint(0, 1));
        QCOMPARE(seen.size(), count);
        QVERIFY2(mostRows <= bound, qPrintable(QString::number(mostRows)));

        // The last row, now in view, one in the middle and the first one: each removed by its button.
        for (const int index : {count - 1, count / 2, 0}) {
            const QString name = u"file%1.jpg"_s.arg(index);
            if (index != count - 1)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                                          Q_ARG(int, 2 /* ListView.Contain */));
            QVERIFY2(rowsInView(panel).names.contains(name), qPrintable(name));
            click(panel.views, panel.findIn(rowNamed(panel, name), u"queueRemoveButton"_s));
            const auto stillQueued = std::any_of(panel.state()->queue().cbegin(), panel.state()->queue().cend(),
                                                 [&](const QueueItem& item) { return item.name == name; });
            QVERIFY2(!stillQueued, qPrintable(name));
            QVERIFY(!rowNamed(panel, name));
        }
        QCOMPARE(panel.state()->queue().size(), count - 3);
    }

    void theBrowserPanesKeepTheirHeightInTheSmallestWindow_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("a few entries") << 2;
        QTest::newRow("hundreds of entries") << 500;
    }
    void theBrowserPanesKeepTheirHeightInTheSmallestWindow() {
        QFETCH(int, count);
        // The root view starts the window's start-up sequence: an adb that knows no phone.
        TableADB adb;
        adb.respond({u"devices"_s}, "List of devices attached\n\n");
        ViewHarness views({1100, 720});
        QQuickItem* root = views.show(u"ContentView { }"_s);
        QVERIFY(root);
        auto* window = root->property("viewState").value<ViewState*>();
        window->appState()->setQueue(numberedEntries(count));

        const auto sceneRect = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem* browser = views.all(u"dualBrowser"_s).first();
        QQuickItem* queue = views.all(u"transferQueue"_s).first();
        QQuickItem* list = views.all(u"queueRows"_s).first();
        QVERIFY2(browser->height() >= 320, qPrintable(QString::number(browser->height())));
        QVERIFY(sceneRect(queue).bottom() <= sceneRect(views.all(u"statusBar"_s).first()).top());
        QCOMPARE(list->property("interactive").toBool(), count > 2);
        if (count == 2)
            QCOMPARE(views.all(u"queueRow"_s).size(), 2);
        else
            QVERIFY(views.all(u"queueRow"_s).size() < 50);
    }

    void aRowKeepsItsIdentityWhileItsEntryChangesAndABatchArrives() {
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        const QueueItem first = entry(u"a.jpg"_s);
        panel.state()->setQueue({first});
        QQuickItem* row = panel.all(u"queueRow"_s).first();

        panel.state()->editQueue([](QList<QueueItem>& queue) {
            queue.first().status = QueueItemStatus::transferring(0.5, 5, 10);
            queue.prepend(entry(u"b.jpg"_s));
        });
        QCOMPARE(rowsTopDown(panel).size(), 2);
        QCOMPARE(rowsTopDown(panel).at(1), row);
        QCOMPARE(text(panel.findIn(row, u"queuePercentLabel"_s)), u"50%"_s);
    }

    void progressBarAndLabelsFollowTheStatus_data() {
        QTest::addColumn<QueueItemStatus>("status");
        QTest::addColumn<double>("fillWidth");
        QTest::addColumn<QString>("fillColour");
        QTest::addColumn<QString>("progressLabel");
        QTest::addColumn<QString>("percentLabel");
        const auto theme = [](AppTheme::Name name) {
            return AppTheme::resolve(name, AppTheme::Appearance::light).name(QColor::HexArgb);
        };
        const QString none; // nothing drawn

        QTest::newRow("running at half") << QueueItemStatus::transferring(0.5, 500'000, 1'000'000) << 150.0
                                         << theme(AppTheme::Name::progress) << u"500 KB / 1 MB"_s << u"50%"_s;
        QTest::newRow("paused looks running")
            << QueueItemStatus::paused(0.25, 250, 1000) << 75.0 << theme(AppTheme::Name::progress)
            << u"250 B / 1 KB"_s << u"25%"_s;
        QTest::newRow("completed fills the track")
            << QueueItemStatus::completed() << 300.0 << theme(AppTheme::Name::success) << u"Done"_s
            << u"100%"_s;
        QTest::newRow("waiting shows the track only")
            << QueueItemStatus::waiting() << 0.0 << none << u"Waiting…"_s << u"—"_s;
        QTest::newRow("failed shows the track only")
            << QueueItemStatus::failed(u"<b>denied</b>"_s) << 0.0 << none << u"<b>denied</b>"_s << u"Error"_s;
    }
    void progressBarAndLabelsFollowTheStatus() {
        QFETCH(QueueItemStatus, status);
        QFETCH(double, fillWidth);
        QFETCH(QString, fillColour);
        QFETCH(QString, progressLabel);
        QFETCH(QString, percentLabel);

        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        panel.state()->setQueue({entry(u"a.jpg"_s, status)});
        QQuickItem* row = panel.all(u"queueRow"_s).first();
        QQuickItem* bar = panel.findIn(row, u"queueProgressBar"_s);
        QCOMPARE(bar->width(), 300.0);
        QCOMPARE(bar->height(), 5.0);
        QQuickItem* fill = bar->childItems().at(1);
        QCOMPARE(fill->width(), fillWidth);
        const QColor drawn = fill->property("color").value<QColor>();
        if (fillColour.isEmpty())
            QCOMPARE(drawn.alpha(), 0);
        else
            QCOMPARE(drawn.name(QColor::HexArgb), fillColour);
        QCOMPARE(text(panel.findIn(row, u"queueProgressLabel"_s)), progressLabel);
        QVERIFY(drawsLiterally(panel.findIn(row, u"queueProgressLabel"_s)));
        QCOMPARE(text(panel.findIn(row, u"queuePercentLabel"_s)), percentLabel);
    }

    void longNamesWrapAndLongRoutesStayOnOneLine() {
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        QueueItem item = entry(QString(12, u'x') + u" holiday pictures from the summer of 2024.jpg"_s);
        item.sourcePath = u"/sdcard/DCIM/Camera/2024/July/Holiday/100%2done/"_s + item.name;
        item.destinationPath = u"/home/me/Pictures/Imported from the phone/2024/July"_s;
        panel.state()->setQueue({item});

        QQuickItem* row = panel.all(u"queueRow"_s).first();
        QQuickItem* name = panel.findIn(row, u"queueName"_s);
        QVERIFY(name->property("lineCount").toInt() > 1);
        QVERIFY(row->height() > name->height());

        QQuickItem* route = panel.findIn(row, u"queueRoute"_s);
        // A u"%2"_s in a path is part of the path, not a placeholder.
        QCOMPARE(text(route), item.sourcePath + u"  →  "_s + item.destinationPath);
        QCOMPARE(route->property("lineCount").toInt(), 1);
        QVERIFY(route->property("truncated").toBool());
    }

    // A right-to-left name starts where a left-to-right one does, next to the row's icon.
    void namesStayLeadingWhateverTheirScript_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin") << u"Holiday.jpg"_s;
        QTest::newRow("Hebrew") << u"\u05EA\u05DE\u05D5\u05E0\u05D5\u05EA.jpg"_s;
        QTest::newRow("Arabic") << u"\u0635\u0648\u0631 \u0627\u0644\u0639\u0637\u0644\u0629.png"_s;
    }
    void namesStayLeadingWhateverTheirScript() {
        QFETCH(QString, name);
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        panel.state()->setQueue({entry(name)});
        QQuickItem* text = panel.find(u"queueName"_s);
        QVERIFY(text);
        const QRectF column = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        const QRectF drawn = panel.views.drawnSpan(text);
        QVERIFY(!drawn.isEmpty());
        QVERIFY2(drawn.left() - column.left() < 3,
                 qPrintable(u"drawn from %1 in a column from %2"_s.arg(drawn.left()).arg(column.left())));
    }

    // A failed copy's message is cut to the row's one line; hovering it shows the whole message,
    // as plain text. A text that fits has no tooltip.
    void aCutMessageShowsWholeOnHover_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cut");
        QTest::newRow("adb's long message")
            << u"adb: error: failed to stat remote object '/sdcard/DCIM/Camera/<b>IMG_0001</b>.jpg': No such "
               "file or directory"_s
            << true;
        QTest::newRow("a short message") << u"Denied"_s << false;
    }
    void aCutMessageShowsWholeOnHover() {
        QFETCH(QString, message);
        QFETCH(bool, cut);
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        panel.state()->setQueue({entry(u"a.jpg"_s, QueueItemStatus::failed(message))});
        QQuickItem* label = panel.find(u"queueProgressLabel"_s);
        QVERIFY(label);
        QCOMPARE(label->property("lineCount").toInt(), 1);
        QCOMPARE(label->property("truncated").toBool(), cut);
        auto* tip = label->findChild<QObject*>(u"queueProgressToolTip"_s);
        QVERIFY(tip);

        // The pointer enters the window first, then comes to rest over the label.
        QTest::mouseMove(panel.views.window(), QPoint(1, 1));
        QTest::mouseMove(panel.views.window(),
                         label->mapToScene(QPointF(label->width() - 5, label->height() / 2)).toPoint());
        if (!cut) {
            QTest::qWait(400);
            QVERIFY(!tip->property("visible").toBool());
            return;
        }
        QTRY_VERIFY(tip->property("opened").toBool());
        QCOMPARE(tip->property("delay").toInt(), 250);
        QCOMPARE(tip->property("text").toString(), message);
        auto* content = tip->property("contentItem").value<QQuickItem*>();
        QCOMPARE(content->property("text").toString(), message);
        QCOMPARE(content->property("textFormat").toInt(), int(Qt::PlainText));

        // Gone when the pointer leaves.
        QTest::mouseMove(panel.views.window(), QPoint(2, 2));
        QTRY_VERIFY(!tip->property("visible").toBool());
    }

    void removeAndClearGoThroughTheState() {
        ShownView panel(queuePanel, queueWindow);
        QVERIFY(panel.root);
        const QueueItem running = entry(u"running.mp4"_s, QueueItemStatus::transferring(0.3, 3, 10));
        const QueueItem done = entry(u"done.jpg"_s, QueueItemStatus::completed());
        const QueueItem failed = entry(u"failed.jpg"_s, QueueItemStatus::failed(u"x"_s));
        panel.state()->setQueue({running, done, failed});

        QCOMPARE(panel.all(u"queueRemoveButton"_s).at(1)->property("toolTipText").toString(),
                 u"Remove this transfer from the queue"_s);
        click(panel.views, panel.all(u"queueRemoveButton"_s).at(1));
        QCOMPARE(panel.state()->queue(), (QList<QueueItem>{running, failed}));
        QCOMPARE(panel.all(u"queueRow"_s).size(), 2);

        // Clearing keeps what still runs.
        QCOMPARE(panel.find(u"clearQueueButton"_s)->property("toolTipText").toString(),
                 u"Clear all transfers from the queue"_s);
        click(panel.views, panel.find(u"clearQueueButton"_s));
        QCOMPARE(panel.state()->queue(), QList<QueueItem>{running});

        click(panel.views, panel.find(u"queueRemoveButton"_s));
        QVERIFY(panel.state()->queue().isEmpty());
        QVERIFY(panel.find(u"queueEmptyHint"_s)->isVisible());
    }

    void statusBarTexts_data() {
        QTest::addColumn<QList<QueueItem>>("queue");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("counts");
        const auto running = [] { return entry(u"r"_s, QueueItemStatus::transferring(0.1, 1, 10)); };
        const auto waiting = [] { return entry(u"w"_s); };

        QTest::newRow("empty queue") << QList<QueueItem>{} << u"—"_s << u"—"_s
                                     << u"0 active transfer • 0 waiting"_s;
        QTest::newRow("counts stay singular")
            << QList<QueueItem>{running(), running(), waiting(), waiting(), waiting()} << u"4.2 MB/s"_s
            << u"00:01:05"_s << u"2 active transfer • 3 waiting"_s;
        QTest::newRow("paused, failed and completed count in neither")
            << QList<QueueItem>{entry(u"p"_s, QueueItemStatus::paused(0.5, 1, 2)),
                                entry(u"f"_s, QueueItemStatus::failed(u"x"_s)),
                                entry(u"c"_s, QueueItemStatus::completed())}
            << u"—"_s << u"00:00:00"_s << u"0 active transfer • 0 waiting"_s;
    }
    void statusBarTexts() {
        QFETCH(QList<QueueItem>, queue);
        QFETCH(QString, speed);
        QFETCH(QString, remaining);
        QFETCH(QString, counts);

        ShownView bar(u"StatusBarView { }"_s, {800, 40});
        QVERIFY(bar.root);
        bar.state()->setQueue(queue);
        bar.state()->setTransferSpeedLabel(speed);
        bar.state()->setRemainingLabel(remaining);

        QCOMPARE(text(bar.find(u"transferCounts"_s)), counts);
        QCOMPARE(text(bar.find(u"transferSpeed"_s)), u"Speed: "_s + speed);
        QCOMPARE(text(bar.find(u"transferRemaining"_s)), u"Remaining: "_s + remaining);
    }
};

QTEST_MAIN(QueuePanelTest)
#include "tst_queuepanel.moc"
