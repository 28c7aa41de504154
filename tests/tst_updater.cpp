// The updater layer: when a check can start, and what a check against a feed tells the user.
#include "Platform/Updater.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One call of the presenter, stored by value so that it can be examined after the call has
// returned.
struct Shown {
    UpdateCheckOutcome outcome;
    QString title;
    QString text;
};

// Records what the user would be shown, instead of a dialog.
void recordInto(Updater& updater, QList<Shown>& shown) {
    // The list is captured by reference, so it has to stay alive for as long as a check can still
    // report.
    updater.setPresenter(
        [&shown](const UpdateCheckOutcome& outcome, const QString& title, const QString& text) {
            shown.append({outcome, title, text});
        });
}

} // namespace

// Lets the enum be used as a column type in the test's data table; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(UpdateCheckOutcome::Kind)

class UpdaterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkTellsTheOutcome_data() {
        QTest::addColumn<QByteArray>("feed"); // null: no feed file at the address
        QTest::addColumn<UpdateCheckOutcome::Kind>("kind");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("textPart");
        using Kind = UpdateCheckOutcome::Kind;
        QTest::newRow("newer") << QByteArray(R"({"version": "1.1.0"})") << Kind::updateAvailable << u"1.1.0"_s
                               << u"Pellora 1.1.0 is available \u2014 you have 1.0.0."_s;
        QTest::newRow("newer by a numeric part, not by text")
            << QByteArray(R"({"version": "1.0.10"})") << Kind::updateAvailable << u"1.0.10"_s << u"1.0.10"_s;
        QTest::newRow("same") << QByteArray(R"({"version": "1.0.0"})") << Kind::upToDate << u"1.0.0"_s
                              << u"Pellora 1.0.0 is currently the newest version available."_s;
        // An older feed still counts as up to date, yet latestVersion carries the feed's 0.9.3,
        // not the installed 1.0.0.
        QTest::newRow("older") << QByteArray(R"({"version": "0.9.3"})") << Kind::upToDate << u"0.9.3"_s
                               << u"newest version"_s;
        QTest::newRow("unreachable") << QByteArray() << Kind::unreachable << QString()
                                     << u"could not read the update feed"_s;
        QTest::newRow("not JSON") << QByteArray("<rss/>") << Kind::invalidFeed << QString()
                                  << u"valid version"_s;
        QTest::newRow("not a version") << QByteArray(R"({"version": "1.2-beta"})") << Kind::invalidFeed
                                       << QString() << u"valid version"_s;
        // The version has to be a JSON string; a bare number makes the feed invalid and is not
        // converted.
        QTest::newRow("version as a number")
            << QByteArray(R"({"version": 2})") << Kind::invalidFeed << QString() << u"valid version"_s;
    }
    void checkTellsTheOutcome() {
        QFETCH(QByteArray, feed);
        QFETCH(UpdateCheckOutcome::Kind, kind);
        QFETCH(QString, latest);
        QFETCH(QString, textPart);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"feed.json"_s);
        // Tests for null, not empty: the "unreachable" row leaves the file out altogether. Leaving
        // this block closes the file, so the feed is fully written before the updater reads it.
        if (!feed.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(feed);
        }
        Updater updater(QUrl::fromLocalFile(path), u"1.0.0"_s);
        QList<Shown> shown;
        recordInto(updater, shown);
        updater.start();

        updater.checkForUpdates();
        QVERIFY(!updater.canCheckForUpdates()); // while the feed is read
        updater.checkForUpdates();              // ignored: one check at a time
        // The result arrives through the event loop, so it is polled for; the second request above
        // must not add a result.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0].outcome.kind, kind);
        QCOMPARE(shown[0].outcome.latestVersion, latest);
        QVERIFY2(shown[0].text.contains(textPart), qPrintable(shown[0].text));
        QVERIFY(!shown[0].title.isEmpty());
        QVERIFY(updater.canCheckForUpdates());
        // Gives a second report time to arrive. Without this wait the count below would only
        // repeat the one just seen.
        QTest::qWait(50);
        QCOMPARE(shown.size(), 1);
    }

    // Having no feed does not disable checking: the user may ask and is told why it cannot work.
    // Nothing has to be read, so the answer is there when checkForUpdates() returns and needs no
    // polling.
    void buildWithoutFeedSaysItCannotCheck() {
        Updater updater(QUrl(), u"1.0.0"_s);
        QList<Shown> shown;
        recordInto(updater, shown);
        updater.start();
        QVERIFY(updater.canCheckForUpdates());
        updater.checkForUpdates();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].outcome.kind, UpdateCheckOutcome::Kind::noFeed);
        QCOMPARE(shown[0].text,
                 u"This build of Pellora has no update feed, so it cannot check for updates."_s);
        QVERIFY(updater.canCheckForUpdates());
    }

    void noCheckBeforeStartOrWithoutAsking() {
        QTemporaryDir dir;
        Updater updater(QUrl::fromLocalFile(dir.filePath(u"feed.json"_s)), u"1.0.0"_s);
        QList<Shown> shown;
        recordInto(updater, shown);
        // Watching from before start() shows that the ignored request sends no change signal and
        // that starting sends exactly one.
        QSignalSpy changes(&updater, &Updater::canCheckForUpdatesChanged);
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates();
        updater.start();
        QCOMPARE(changes.count(), 1);
        QVERIFY(updater.canCheckForUpdates());
        // There is no feed file, so any check that ran would report it as unreachable. An empty
        // list after the wait shows that neither the early request nor start() led to one.
        QTest::qWait(50);
        QVERIFY(shown.isEmpty());
    }

    void controllerStartsItsUpdaterWhenAsked() {
        // The first argument decides whether the updater is started. The temporary controller
        // lives to the end of the full expression, so its updater is still valid when asked.
        QVERIFY(UpdaterController(true, QUrl(), u"1.0.0"_s).updater()->canCheckForUpdates());
        QVERIFY(!UpdaterController(false, QUrl(), u"1.0.0"_s).updater()->canCheckForUpdates());
    }
};

QTEST_GUILESS_MAIN(UpdaterTest)
#include "tst_updater.moc"
