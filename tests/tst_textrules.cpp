#include "ADB/ADBClient.h"

#include <QTest>

class TextRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalizePath_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "/sdcard";
        QTest::newRow("blanks and newlines") << " \n \t" << "/sdcard";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("double slash") << "//" << "/";
        QTest::newRow("triple slash") << "///" << "/";
        QTest::newRow("trailing slash") << "/sdcard/" << "/sdcard";
        QTest::newRow("blank and newline around") << " /sdcard/DCIM/\n" << "/sdcard/DCIM";
        QTest::newRow("relative") << "sdcard/" << "sdcard";
        QTest::newRow("inner doubled slash stays") << "/a//b/" << "/a//b";
    }
    void normalizePath()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ADBClient::normalizePath(input), expected);
    }
};

QTEST_GUILESS_MAIN(TextRulesTest)
#include "tst_textrules.moc"
