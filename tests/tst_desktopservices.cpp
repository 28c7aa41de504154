#include "Platform/SystemDesktopServices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// A bus of our own, without service activation, so no real file manager can answer.
const char busConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
    "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow "
    "own=\"*\"/></policy>\n"
    "</busconfig>\n";

} // namespace

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry for each call received, so a test can check the count as well as the arguments.
    QList<QPair<QStringList, QString>> calls;
public Q_SLOTS:
    // Exported under the interface named by Q_CLASSINFO; without that entry Qt would derive
    // another interface name and calls to org.freedesktop.FileManager1 would not match.
    void ShowItems(const QStringList& uris, const QString& startupId) { calls.append({uris, startupId}); }
};

// Stands where the default application would be opened.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void record(const QUrl& url) { urls.append(url); }
};

class DesktopServicesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Declared after m_root and so destroyed before it: the directory that holds the bus socket
    // outlives the process.
    QProcess m_busDaemon;
    QString m_busAddress;

private Q_SLOTS:
    void initTestCase() {
        // The folder chooser keeps its history in the user's settings; keep the user's own apart.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_root.isValid());
        QFile config(m_root.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The %1 in the configuration becomes the temporary directory, where the daemon creates
        // its socket under a name it picks itself. The address is therefore known only from what
        // the daemon prints.
        config.write(QString::fromLatin1(busConfig).arg(m_root.path()).toUtf8());
        config.close();
        // With --nofork the daemon stays the process that QProcess started, so cleanupTestCase()
        // can kill it. The 1 in --print-address is standard output, which is read below.
        m_busDaemon.start(QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--config-file=") + config.fileName()});
        QVERIFY2(m_busDaemon.waitForStarted(), "dbus-daemon (Debian package dbus-daemon) is needed");
        QVERIFY(m_busDaemon.waitForReadyRead(10000));
        m_busAddress = QString::fromUtf8(m_busDaemon.readLine()).trimmed();
        QVERIFY(!m_busAddress.isEmpty());
    }

    void cleanupTestCase() {
        m_busDaemon.kill();
        m_busDaemon.waitForFinished();
    }

    void reveal_data() {
        QTest::addColumn<bool>("onBus");
        QTest::addColumn<bool>("fileManagerOnBus");
        QTest::newRow("no bus: opens the folder") << false << false;
        QTest::newRow("no file manager: opens the folder") << true << false;
        QTest::newRow("file manager shows the item") << true << true;
    }
    void reveal() {
        QFETCH(bool, onBus);
        QFETCH(bool, fileManagerOnBus);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString file = m_root.filePath(QStringLiteral("a b#.txt"));

        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "record");
        FakeFileManager fileManager;
        // The row's tag is part of the connection name because connectToBus() hands back an
        // existing connection when the name is already in use. Service and caller get separate
        // names, so they are two distinct peers on the bus.
        QDBusConnection service =
            QDBusConnection::connectToBus(m_busAddress, QStringLiteral("service ") + tag);
        if (fileManagerOnBus) {
            QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        }
        // A name that was never connected gives a disconnected QDBusConnection, which plays the
        // machine without a session bus.
        const QDBusConnection caller =
            onBus ? QDBusConnection::connectToBus(m_busAddress, QStringLiteral("caller ") + tag)
                  : QDBusConnection(QStringLiteral("no such connection"));
        QCOMPARE(caller.isConnected(), onBus);

        SystemDesktopServices(caller).revealInFileManager(QUrl::fromLocalFile(file));

        if (fileManagerOnBus) {
            // The fake lives in this thread, so its slot runs only while events are processed; the
            // macro does that while it waits.
            QTRY_COMPARE(fileManager.calls.size(), 1);
            // The space and the # must arrive percent-encoded: "a b#.txt" becomes "a%20b%23.txt".
            // A bare # would start a URL fragment and cut the file name to "a b".
            const QStringList uris{QStringLiteral("file://") + m_root.path() +
                                   QStringLiteral("/a%20b%23.txt")};
            QCOMPARE(fileManager.calls.constFirst().first, uris);
            QCOMPARE(fileManager.calls.constFirst().second, QString());
            // Leaves time for a late fallback, so that the next check shows the folder was not
            // opened in addition to the call.
            QTest::qWait(200);
            QCOMPARE(opened.urls, QList<QUrl>{});
        } else {
            QTRY_COMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(m_root.path())});
        }

        // URL handlers and connection names are shared by the whole process. The connections
        // themselves close when the local copies go at the end of this function; disconnecting a
        // name that was never connected does nothing.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service ") + tag);
        QDBusConnection::disconnectFromBus(QStringLiteral("caller ") + tag);
    }

    void chooseFolder_data() {
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("accept");
        // The dialog's default is the last folder it showed, so the default row goes first.
        QTest::newRow("cancelled at the default location") << false << false;
        QTest::newRow("chosen below the start folder") << true << true;
    }
    void chooseFolder() {
        QFETCH(bool, fromStart);
        QFETCH(bool, accept);
        const QString start = m_root.filePath(QStringLiteral("start"));
        const QString picked = start + QStringLiteral("/picked");
        QVERIFY(QDir().mkpath(picked));
        const FolderChooserRequest request{QStringLiteral("Choose"), QStringLiteral("Choose a Mac folder"),
                                           fromStart ? std::optional<QString>(start) : std::nullopt};

        // Filled in by the timer and compared only after the chooser has returned: a failing
        // QCOMPARE inside the lambda would leave just the lambda, with the dialog still open.
        QString title, acceptLabel, directory;
        bool foldersOnly = false;
        QTimer poll;
        poll.setInterval(10);
        // chooseFolder() does not return until the dialog closes, so this runs in the dialog's own
        // event loop. Ticks that come before the dialog is up find no QFileDialog and wait for the
        // next one.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog is touched, so that events handled further down cannot
            // start a second round.
            poll.stop();
            title = dialog->windowTitle();
            acceptLabel = dialog->labelText(QFileDialog::Accept);
            directory = dialog->directory().absolutePath();
            foldersOnly =
                dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
            if (accept) {
                // As a user does: go into the folder, then confirm.
                dialog->setDirectory(picked);
                // accept() is protected in QFileDialog but public in QDialog; the virtual call
                // still ends in the file dialog's version.
                static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the choice there
            } else {
                dialog->reject();
            }
        });
        poll.start();

        const std::optional<QString> chosen = SystemDesktopServices().chooseFolder(request);

        QCOMPARE(title, QStringLiteral("Choose a Mac folder"));
        QCOMPARE(acceptLabel, QStringLiteral("Choose"));
        QVERIFY(foldersOnly);
        QCOMPARE(directory, fromStart ? start : QDir::currentPath());
        // Cancelling must give no value at all, not an empty path.
        QCOMPARE(chosen, accept ? std::optional<QString>(picked) : std::nullopt);
    }
};

QTEST_MAIN(DesktopServicesTest)
#include "tst_desktopservices.moc"
