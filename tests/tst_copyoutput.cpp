// Reading adb's copy output: the progress percentage of a text, the same percentage found piece
// by piece as a stream arrives, and the error lines of the terminal.
#include "ADB/ADBClient.h"
#include "ADB/CopyOutput.h"

#include <QTest>

using namespace Qt::StringLiterals;

// No adb runs here: each test takes its rows from the function of the same name ending in _data.
// The whole-text parser sets the reference, and the piecewise scanner is held to it.
class CopyOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseProgressPercent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("percent"); // -1: none
        QTest::newRow("in brackets") << "[ 45%] /sdcard/a.jpg" << 45.0;
        QTest::newRow("hundred") << "[100%] /sdcard/a.jpg" << 100.0;
        QTest::newRow("out of range") << "[250%]" << -1.0;
        QTest::newRow("the last one counts") << "12 %\n7 %" << 7.0;
        // A bracketed percentage beats a plain one that comes later, so the overall 25% is taken
        // and not the file's 0%. If the bracketed value is above 100, as in the next row, the
        // plain one counts after all.
        QTest::newRow("brackets before plain") << "[ 25%] /sdcard/F/f3.bin: 0%" << 25.0;
        QTest::newRow("brackets out of range, plain in range") << "[250%] 30 %" << 30.0;
        QTest::newRow("four digits") << "1234%" << -1.0;
        // White space, line breaks included, may stand between bracket, digits and percent sign.
        QTest::newRow("blanks and line breaks inside") << "[\n 7 \r%]" << 7.0;
        QTest::newRow("none") << "pull: building file list..." << -1.0;
    }
    void parseProgressPercent() {
        QFETCH(QString, text);
        QFETCH(double, percent);
        QCOMPARE(ADBClient::parseProgressPercent(text).value_or(-1), percent);
    }

    // After every byte of a stream, the percentage equals that of all the bytes so far.
    void scannerAgreesWithWholeText_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("terminal progress")
            << QByteArray("\r[  5%] /sdcard/a.jpg\x1b[K\r[ 45%] /sdcard/a.jpg\x1b[K"
                          "\r[100%] /sdcard/a.jpg\x1b[K\n");
        QTest::newRow("folder progress")
            << QByteArray("\rpull: building file list...\x1b[K\r[ 25%] /sdcard/F/"
                          "f3.bin: 0%\x1b[K\r[ 26%] /sdcard/F/f3.bin: 12%\x1b[K");
        QTest::newRow("plain percentages") << QByteArray("12 %\n7 %\nx 99%% 5 % 1000% 100%");
        QTest::newRow("brackets out of range") << QByteArray("[250%] 30 % [ 40 %] [999%] 8%");
        QTest::newRow("digits and blanks in names")
            << QByteArray("\r[ 10%] /sdcard/12 34 %5/1 2 3%\x1b[K\r[ 20%] /sdcard/[1]/ 9 %]\x1b[K");
        QTest::newRow("white space inside a match") << QByteArray("[\n\v\f 45 \t%]x[\r\n 46\n%");
        QTest::newRow("multi-byte characters") << QByteArray("\r[ 10%] /sdcard/caf\xc3\xa9 \xe2\x82\xac "
                                                             "\xf0\x9f\x98\x80.jpg\x1b[K\r[ 11%] x");
        // One bad byte spoils the whole stream: from there on both sides give no percentage, even
        // for the well-formed 11% that follows.
        QTest::newRow("not UTF-8") << QByteArray("\r[ 10%] /sdcard/\xff.jpg\x1b[K\r[ 11%] x");
    }
    void scannerAgreesWithWholeText() {
        QFETCH(QByteArray, stream);
        // Both objects live through the whole loop, because a character or a percentage may be
        // split between two pieces and its first part has to be remembered.
        ADBClient::Utf8Stream text;
        ADBClient::ProgressScanner scanner;
        for (qsizetype i = 0; i < stream.size(); ++i) {
            const auto found = scanner.append(text.append(stream.mid(i, 1)));
            // The scanner sees only decoded text, so whether the bytes were valid is asked of the
            // stream, and only after append() has taken in the new byte.
            const double piecewise = text.isValidSoFar() ? found.value_or(-1) : -1;
            const double whole =
                ADBClient::parseProgressPercent(ADBClient::decodeUtf8(stream.first(i + 1))).value_or(-1);
            QVERIFY2(piecewise == whole, qPrintable(u"after %1 bytes"_s.arg(i + 1)));
        }
    }

    void terminalErrorLines_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("after progress")
            << QByteArrayList{"\r[ 10%] /sdcard/x.bin\x1b[K",
                              "\radb: error: failed to stat remote object '/sdcard/"
                              "nope.bin': No such file or directory\n"}
            << QStringList{
                   u"adb: error: failed to stat remote object '/sdcard/nope.bin': No such file or directory"_s};
        // The first two pieces join to "adb: error: one" once the colour codes are gone. A lone
        // carriage return ends a line too, blanks around the text are trimmed, and the leftover
        // "ad" is no error line.
        QTest::newRow("cut between pieces, escape sequences removed")
            << QByteArrayList{"\x1b[1;31madb: err", "or: one\x1b[0m\x1b[K\r\n", "  adb: error: two  \r", "ad"}
            << QStringList{u"adb: error: one"_s, u"adb: error: two"_s};
        // The prefix has to open the line; further inside it does not count.
        QTest::newRow("other lines") << QByteArrayList{"/sdcard/a: 1 file pulled\nerror: adb: error: no\n"}
                                     << QStringList{};
        QTest::newRow("unfinished last line")
            << QByteArrayList{"\radb: error: last"} << QStringList{u"adb: error: last"_s};
    }
    void terminalErrorLines() {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, lines);
        ADBClient::Utf8Stream text;
        ADBClient::TerminalErrorLines errors;
        for (const QByteArray& piece : pieces)
            errors.append(text.append(piece));
        // Asked for after the last piece, since a line without a break counts as well.
        QCOMPARE(errors.lines(), lines);
    }
};

QTEST_GUILESS_MAIN(CopyOutputTest)
#include "tst_copyoutput.moc"
