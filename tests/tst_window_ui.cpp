// The whole window against the simulated phone through the real adb client: what a user does
// with the mouse, from the start-up listing to copies in both directions.
#include "Views/ViewState.h"
#include "phonesim/AdbFixture.h"
#include "support/TreeFiles.h"
#include "support/ViewHarness.h"

#include <QFile>
#include <QTest>

namespace {

// The list row of the pane with this objectName that shows `name`.
QQuickItem* rowOf(const ViewHarness& views, const QString& pane, const QString& name) {
    const QList<QQuickItem*> panes = views.all(pane);
    if (panes.isEmpty())
        return nullptr;
    for (QQuickItem* row : views.all(QStringLiteral("fileRow"), panes.first())) {
        if (row->property("name").toString() == name)
            return row;
    }
    return nullptr;
}

void click(QQuickWindow* window, QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class WindowUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesBothWaysByMouse() {
        phonesim::AdbFixture fixture; // a private HOME: the window's first local folder
        TreeFiles::write(fixture.home() + QStringLiteral("/notes.txt"), "local notes");
        phonesim::Device& phone = fixture.addDevice({QStringLiteral("Pixel 8"), {}, 32'000'000'000, {}, 0});
        TreeFiles::write(phone.storagePath() + QStringLiteral("/photo.jpg"), "jpeg bytes");
        TreeFiles::write(phone.storagePath() + QStringLiteral("/Download/b.pdf"), "pdf");
        QVERIFY(fixture.connect(phone));

        ViewHarness views;
        QQuickItem* root = views.show(QStringLiteral("ContentView { }"));
        QVERIFY(root);
        auto* view = root->property("viewState").value<ViewState*>();
        QVERIFY(view);

        // Start-up: the phone is found and both panes list their folders.
        QTRY_VERIFY_WITH_TIMEOUT(view->deviceIsConnected(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("photo.jpg")),
                                 10000);
        QTRY_VERIFY(rowOf(views, QStringLiteral("macFilePane"), QStringLiteral("notes.txt")));

        // Phone to computer: tick the photo, press the right-pointing button.
        QQuickItem* photo = rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("photo.jpg"));
        click(views.window(), views.all(QStringLiteral("rowCheckbox"), photo).value(0));
        QTRY_VERIFY(view->androidHasSelection());
        click(views.window(), views.all(QStringLiteral("transferToMacButtonControl")).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(contents(fixture.home() + QStringLiteral("/photo.jpg")),
                                  QByteArray("jpeg bytes"), 15000);
        QTRY_VERIFY(rowOf(views, QStringLiteral("macFilePane"), QStringLiteral("photo.jpg")));
        QTRY_COMPARE(views.all(QStringLiteral("queueProgressLabel")).value(0)->property("text").toString(),
                     QStringLiteral("Done"));

        // Computer to phone: tick the notes and press the left-pointing button.
        QQuickItem* notes = rowOf(views, QStringLiteral("macFilePane"), QStringLiteral("notes.txt"));
        click(views.window(), views.all(QStringLiteral("rowCheckbox"), notes).value(0));
        QTRY_VERIFY(view->macHasSelection());
        click(views.window(), views.all(QStringLiteral("transferToAndroidButtonControl")).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(contents(phone.storagePath() + QStringLiteral("/notes.txt")),
                                  QByteArray("local notes"), 15000);
        QTRY_VERIFY(rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("notes.txt")));

        // A double click on a phone folder opens it.
        QQuickItem* download = rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("Download"));
        QVERIFY(download);
        const QPointF centre = download->mapToScene(QPointF(download->width() / 2, download->height() / 2));
        QTest::mouseDClick(views.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(view->androidCurrentPath(), QStringLiteral("/sdcard/Download"));
        QTRY_VERIFY(rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("b.pdf")));
    }
};

QTEST_MAIN(WindowUiTest)
#include "tst_window_ui.moc"
