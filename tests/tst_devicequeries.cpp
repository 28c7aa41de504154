/*
 * Checks how ADBClient turns adb output into device data, with no phone involved. The two parsers
 * are fed text directly, while the fetch tests give a TableADB an answer for each command line and
 * then compare the resulting device or error, and the exact list of commands that ran. That list
 * matters as much as the result, because it shows when the fetch stops early and when it goes from
 * /sdcard to /data. The last test replaces no answers and lets the search for adb itself fail.
 */
#include "ADB/ADBClient.h"
#include "support/FakeTools.h"
#include "support/Fixtures.h"
#include "support/ThrownError.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// df counts in blocks of 1024 bytes, so this table means 250 * 1024 = 256000 bytes used of 1000 *
// 1024 = 1024000.
const QByteArray sdcardDF =
    "Filesystem     1K-blocks Used Available Use% Mounted on\n/dev/x 1000 250 750 25% /mnt\n";
// A df that exits with 0 but lists no file system; it must count as unreadable, not as zero bytes.
const QByteArray headerOnlyDF = "Filesystem     1K-blocks Used Available Use% Mounted on\n";

// Builds the full argument list for a shell command on one device: "df /sdcard" for R58M123 gives
// -s, R58M123, shell, df, /sdcard. The tail is split at each single space, so a double space would
// add an empty argument.
QStringList command(const QString& serial, const QString& tail) {
    return QStringList{u"-s"_s, serial, u"shell"_s} + tail.split(u' ');
}

// An exit code in the table below that stands for an answer the phone stopped sending.
constexpr int cut = -1;

// Registers one canned answer. The error text is used only with a non-zero exit code, so callers
// can pass it for every row; a cut answer delivers the output given and then breaks off.
void answer(TableADB& fake, const QStringList& arguments, const QByteArray& output, int exitCode,
            const QByteArray& error) {
    if (exitCode == cut)
        fake.respondCut(arguments, output);
    else
        fake.respond(arguments, output, exitCode ? error : QByteArray(), exitCode);
}

// Serves as the expected text and also as the mark by which fetchPrimaryDevice() picks the
// expected error kind, so a row must use this very constant.
const QString cutMessage =
    u"The phone stopped answering before it had sent everything. Check its connection and try again."_s;

} // namespace

class DeviceQueriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A serial counts only if the second word on its line is exactly "device", in lower case. Thus
    // "devices", "Device" and "recovery" are refused, and so is the heading, whose second word is
    // "of".
    void parseDeviceSerials_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("ready, offline, unauthorized, empty line")
            << u"List of devices attached\nR58M123\tdevice\nemulator-5554\toffline\nZX1\tunauthorized\n\n"_s
            << QStringList{u"R58M123"_s};
        QTest::newRow("two ready devices in order")
            << u"List of devices attached\nB2\tdevice\nA1\tdevice\n"_s << QStringList{u"B2"_s, u"A1"_s};
        QTest::newRow("serial alone, recovery, other words")
            << u"S1\nS2\trecovery\nS3\tsideload\nS4\tDevice\nS5\tdevices\nS6\tno permissions\n"_s
            << QStringList{};
        // Columns may be parted by blanks instead of a tab, and whatever follows the state is
        // ignored.
        QTest::newRow("long form") << u"R58M123   device usb:1-1 product:p model:Pixel_7 transport_id:2\n"_s
                                   << QStringList{u"R58M123"_s};
        QTest::newRow("network serial, CR LF, blanks around")
            << u"List of devices attached\r\n  127.0.0.1:5555\tdevice  \r\n\r\n"_s
            << QStringList{u"127.0.0.1:5555"_s};
        // Order and duplicates are kept as adb printed them; the parser neither sorts nor merges.
        QTest::newRow("listed twice") << u"A1\tdevice\nA1\tdevice\n"_s << QStringList{u"A1"_s, u"A1"_s};
        QTest::newRow("daemon start-up lines")
            << u"* daemon not running; starting now at tcp:5037\n"
               "* daemon started successfully\nList of devices attached\n"_s
            << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void parseDeviceSerials() {
        QFETCH(QString, output);
        QFETCH(QStringList, serials);
        QCOMPARE(ADBClient::parseDeviceSerials(output), serials);
    }

    // Expected sizes are in bytes, the df columns in units of 1024. Rows with an error text carry
    // zeros that are not compared.
    void parseDF_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("error");
        QTest::newRow("header and one line")
            << QString::fromLatin1(sdcardDF) << qint64(256000) << qint64(1024000) << QString();
        // A table from a fixture file, with the products written out so that the df numbers can be
        // recognised in it.
        QTest::newRow("toybox") << QString::fromUtf8(readFixture("toybox-df.txt")) << qint64(16889300) * 1024
                                << qint64(264212084) * 1024 << QString();
        // With several file systems listed the last one is taken: 2 * 1024 = 2048 used of 20 *
        // 1024 = 20480, not the figures of /dev/a.
        QTest::newRow("last line counts") << u"Filesystem x\n/dev/a 10 1 9 10% /a\n/dev/b 20 2 18 10% /b\n"_s
                                          << qint64(2048) << qint64(20480) << QString();
        // A long device name pushes the numbers to a line of their own, which then starts with the
        // total. Reading the second and third words there would give 250 and 750 instead of 1000
        // and 250.
        QTest::newRow("wrapped long device name")
            << u"Filesystem 1K-blocks Used Available Use% Mounted on\n/dev/block/by-name/userdata\n"
               "  1000  250  750  25% /data\n"_s
            << qint64(256000) << qint64(1024000) << QString();
        // The header is recognised whatever its case, and its SIZE title does not change the unit:
        // 2 and 4 still become 2048 and 4096.
        QTest::newRow("upper-case header, tabs")
            << u"FILESYSTEM\tSIZE\n/dev/x\t4\t2\t2\t50%\t/\n"_s << qint64(2048) << qint64(4096) << QString();
        // No line after the header and no text at all give the same general message; the number
        // errors below quote the offending line instead.
        QTest::newRow("header only") << QString::fromLatin1(headerOnlyDF) << qint64(0) << qint64(0)
                                     << u"Unexpected df output."_s;
        QTest::newRow("empty") << u" \n\n"_s << qint64(0) << qint64(0) << u"Unexpected df output."_s;
        // The line ends in a plain number, which must not be picked up as a size when the real
        // columns have a unit suffix.
        QTest::newRow("human-readable sizes")
            << u"Filesystem Size\n/dev/x 25.0G 4.1G 20.9G 4096\n"_s << qint64(0) << qint64(0)
            << u"Could not parse df numbers: /dev/x 25.0G 4.1G 20.9G 4096"_s;
        // The number itself fits in 64 bits, but 9007199254740993 * 1024 is 2^63 + 1024, beyond
        // the largest qint64. It must be reported, not wrapped round to a negative size.
        QTest::newRow("too large to count in bytes")
            << u"Filesystem\n/dev/x 9007199254740993 1 1 1% /\n"_s << qint64(0) << qint64(0)
            << u"Could not parse df numbers: /dev/x 9007199254740993 1 1 1% /"_s;
    }
    void parseDF() {
        QFETCH(QString, output);
        QFETCH(qint64, used);
        QFETCH(qint64, total);
        QFETCH(QString, error);
        std::pair<qint64, qint64> parsed;
        if (const auto thrown = thrownError([&] { parsed = ADBClient::parseDF(output); })) {
            QCOMPARE(thrown->kind(), ADBError::Kind::parseFailed);
            QCOMPARE(thrown->message(), error);
        } else {
            QVERIFY2(error.isEmpty(), "expected parseFailed");
            QCOMPARE(parsed, std::pair(used, total));
        }
    }

    // Each row scripts the device list and three shell answers, each with its exit code. An answer
    // is scripted even where the fetch should not ask for it; the commands column tells which ones
    // it may use.
    void fetchPrimaryDevice_data() {
        QTest::addColumn<QByteArray>("devices");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<int>("modelExit");
        QTest::addColumn<QByteArray>("sdcard");
        QTest::addColumn<int>("sdcardExit");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("dataExit");
        QTest::addColumn<QString>("name");     // or the error's text
        QTest::addColumn<qint64>("usedBytes"); // 0 with an error
        QTest::addColumn<QStringList>("commands");

        const QByteArray one = "List of devices attached\nR58M123\tdevice\n\n";
        const QByteArray toybox = readFixture("toybox-df.txt");
        const QString getprop = u"getprop ro.product.model"_s;
        // The expected order of commands. The /data query is added only in rows where /sdcard
        // gives no usable figures, so a needless second df fails the comparison.
        const QStringList toSdcard{u"devices"_s, getprop, u"df /sdcard"_s};
        const QStringList toData = toSdcard + QStringList{u"df /data"_s};
        QTest::newRow("model and /sdcard") << one << QByteArray("Pixel 7\n") << 0 << sdcardDF << 0
                                           << QByteArray() << 0 << u"Pixel 7"_s << qint64(256000) << toSdcard;
        QTest::newRow("model trimmed") << one << QByteArray("  Galaxy S23 \r\n") << 0 << sdcardDF << 0
                                       << QByteArray() << 0 << u"Galaxy S23"_s << qint64(256000) << toSdcard;
        // A model that is blank after trimming, fails or is cut short is no reason to give up: the
        // serial becomes the name.
        QTest::newRow("empty model") << one << QByteArray(" \n") << 0 << sdcardDF << 0 << QByteArray() << 0
                                     << u"R58M123"_s << qint64(256000) << toSdcard;
        QTest::newRow("failing getprop") << one << QByteArray() << 1 << sdcardDF << 0 << QByteArray() << 0
                                         << u"R58M123"_s << qint64(256000) << toSdcard;
        // Only the first ready device is asked; the other one must not appear in any command.
        QTest::newRow("second device ignored")
            << QByteArray("R58M123\tdevice\nOTHER\tdevice\n") << QByteArray("M\n") << 0 << sdcardDF << 0
            << QByteArray() << 0 << u"M"_s << qint64(256000) << toSdcard;
        QTest::newRow("/sdcard refused, /data answers")
            << one << QByteArray("M\n") << 0 << QByteArray() << 1 << toybox << 0 << u"M"_s
            << qint64(16889300) * 1024 << toData;
        QTest::newRow("/sdcard unreadable, /data answers")
            << one << QByteArray("M\n") << 0 << headerOnlyDF << 0 << toybox << 0 << u"M"_s
            << qint64(16889300) * 1024 << toData;
        // The two queries fail in different ways, /sdcard by its exit code and /data by a table
        // without figures, and the result is one general storage error.
        QTest::newRow("both refused") << one << QByteArray("M\n") << 0 << QByteArray() << 1 << headerOnlyDF
                                      << 0 << u"Could not read device storage (df)."_s << qint64(0) << toData;
        // The three letters that did arrive must not be shown as a name, since nothing tells that
        // they are incomplete.
        QTest::newRow("model answer cut") << one << QByteArray("Pix") << cut << sdcardDF << 0 << QByteArray()
                                          << 0 << u"R58M123"_s << qint64(256000) << toSdcard;
        // The first 60 bytes hold the 56-byte header line and "/dev", so the break falls inside
        // the device name.
        QTest::newRow("/sdcard answer cut, /data answers")
            << one << QByteArray("M\n") << 0 << sdcardDF.first(60) << cut << toybox << 0 << u"M"_s
            << qint64(16889300) * 1024 << toData;
        // Here the whole table arrived before the break and still may not be used. Once /data is
        // refused as well, the error reports the lost connection rather than the general storage
        // failure.
        QTest::newRow("/sdcard answer cut, /data refused")
            << one << QByteArray("M\n") << 0 << sdcardDF << cut << QByteArray() << 1 << cutMessage
            << qint64(0) << toData;
    }
    void fetchPrimaryDevice() {
        QFETCH(QByteArray, devices);
        QFETCH(QByteArray, model);
        QFETCH(int, modelExit);
        QFETCH(QByteArray, sdcard);
        QFETCH(int, sdcardExit);
        QFETCH(QByteArray, data);
        QFETCH(int, dataExit);
        QFETCH(QString, name);
        QFETCH(qint64, usedBytes);
        QFETCH(QStringList, commands);

        const QString serial = u"R58M123"_s;
        // fetchPrimaryDevice() takes no arguments, so the answers have to be registered before it
        // is called.
        TableADB fake;
        fake.respond({u"devices"_s}, devices);
        answer(fake, command(serial, u"getprop ro.product.model"_s), model, modelExit, "error: closed\n");
        answer(fake, command(serial, u"df /sdcard"_s), sdcard, sdcardExit,
               "df: /sdcard: Permission denied\n");
        answer(fake, command(serial, u"df /data"_s), data, dataExit, "df: /data: Permission denied\n");

        AndroidDevice device;
        if (const auto thrown = thrownError([&device] { device = ADBClient::fetchPrimaryDevice(); })) {
            // Of the failures in this table only the broken-off answer is an execution error;
            // missing storage figures count as a parse error.
            QCOMPARE(thrown->kind(),
                     name == cutMessage ? ADBError::Kind::executionFailed : ADBError::Kind::parseFailed);
            QCOMPARE(thrown->description(), name);
            // Tests the row as well: a row that expects a device has a non-zero size, so an
            // unexpected error cannot pass here.
            QCOMPARE(usedBytes, qint64(0));
        } else {
            QCOMPARE(device.id, serial);
            QCOMPARE(device.name, name);
            QVERIFY(device.isConnected);
            QCOMPARE(device.usedBytes, usedBytes);
            QVERIFY(device.totalBytes > device.usedBytes);
        }
        // Shortens each call to the form used in the table by dropping "-s R58M123 shell". A call
        // for another serial keeps its prefix and so cannot match an expected command.
        QStringList ran;
        for (QStringList call : fake.calls()) {
            if (call.size() > 3 && call[0] == u"-s"_s && call[1] == serial && call[2] == u"shell"_s)
                call = call.mid(3);
            ran.append(call.join(u' '));
        }
        QCOMPARE(ran, commands);
    }

    // Failures of the device list end the fetch before any other command runs.
    void deviceListFailures_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        QTest::newRow("no ready device")
            << QByteArray("List of devices attached\nZX1\tunauthorized\nE1\toffline\n") << QByteArray() << 0
            << int(ADBError::Kind::noDevice)
            << u"No Android device connected. Plug in your phone and turn on USB debugging."_s;
        // The description is what adb wrote to its error output, both lines of it, without the
        // final line break.
        QTest::newRow("failing device list")
            << QByteArray()
            << QByteArray("* cannot start server\nerror: could not install *smartsocket* listener\n") << 1
            << int(ADBError::Kind::executionFailed)
            << u"* cannot start server\nerror: could not install *smartsocket* listener"_s;
    }
    void deviceListFailures() {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, error);
        QFETCH(int, exitCode);
        QFETCH(int, kind);
        QFETCH(QString, description);
        TableADB fake;
        fake.respond({u"devices"_s}, output, error, exitCode);
        const auto thrown = thrownError([] { ADBClient::fetchPrimaryDevice(); });
        // Ends the test when nothing was thrown, before the lines below read the error.
        QVERIFY(thrown);
        QCOMPARE(int(thrown->kind()), kind);
        QCOMPARE(thrown->description(), description);
        QCOMPARE(fake.calls(), QList<QStringList>{{u"devices"_s}});
    }

    void noADBAnywhere() {
        // An adb in the source tree would be found despite the empty folders set up below, so the
        // failure could not be provoked.
        if (sourceTreeHasADB())
            QSKIP("the source tree holds an adb");
        QTemporaryDir empty;
        // Both the app's resources and PATH lead to the same empty directory, which leaves no adb
        // to find. The directory is declared first and so is removed last, after these two objects
        // are gone.
        const ScopedResourcesFolder resources(empty.path());
        const ScopedEnvironmentVariable path("PATH", QFile::encodeName(empty.path()));
        const auto thrown = thrownError([] { ADBClient::fetchPrimaryDevice(); });
        QVERIFY(thrown);
        QCOMPARE(thrown->kind(), ADBError::Kind::adbNotFound);
        QCOMPARE(thrown->description(),
                 u"Pellora\u2019s Android tools are missing. Please reinstall the app."_s);
    }
};

// Nothing here needs a window, so the tests run on a plain core application without a display.
QTEST_GUILESS_MAIN(DeviceQueriesTest)
#include "tst_devicequeries.moc"
