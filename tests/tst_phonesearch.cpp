// The device-wide search through the real adb client on the simulated phone, whose shell runs
// toybox find and stat.
#include "ADB/ADBClient.h"
#include "phonesim/AdbFixture.h"
#include "support/ItemFields.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class PhoneSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The phone's storage makes no links, so the one search follows is put in the folder behind it.
        QVERIFY(QDir().mkpath(m_folder.filePath(u"Links"_s)));
        QVERIFY(QFile::link(u"../Music"_s, m_folder.filePath(u"Links/ToMusic"_s)));
        m_adb = std::make_unique<phonesim::AdbFixture>();
        phonesim::DeviceOptions options;
        options.storageFolder = m_folder.path();
        m_phone = &m_adb->addDevice(options);
        QVERIFY(m_adb->connect(*m_phone));
        for (const QString& name :
             {u"Pictures/Holiday photo.jpg"_s, u"Pictures/Bob's photo.jpg"_s, u"Pictures/a|photo.jpg"_s,
              u"Pictures/.thumbs/photo-thumb.jpg"_s, u"Pictures/.photo-hidden.jpg"_s,
              u"Pictures/Photos/x.png"_s, u"Music/song.mp3"_s})
            TreeFiles::write(storage(name), name.toUtf8());
        for (int i = 0; i < 250; ++i)
            TreeFiles::write(storage(u"Many/many-%1.txt"_s.arg(i, 3, 10, QLatin1Char('0'))), "m");
    }
    void cleanupTestCase() { m_adb.reset(); }

    void names_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        const QStringList photos{u"/sdcard/Pictures/Photos"_s, u"/sdcard/Pictures/a|photo.jpg"_s,
                                 u"/sdcard/Pictures/Bob's photo.jpg"_s,
                                 u"/sdcard/Pictures/Holiday photo.jpg"_s,
                                 u"/sdcard/Pictures/.thumbs/photo-thumb.jpg"_s};
        QTest::newRow("folders first, hidden names out") << "/sdcard"
                                                         << "photo" << photos;
        QTest::newRow("any case") << "/sdcard/"
                                  << "PHOTO" << photos;
        QTest::newRow("quote in the name") << "/sdcard"
                                           << "bob" << QStringList{u"/sdcard/Pictures/Bob's photo.jpg"_s};
        QTest::newRow("through a link")
            << "/sdcard"
            << "song" << QStringList{u"/sdcard/Links/ToMusic/song.mp3"_s, u"/sdcard/Music/song.mp3"_s};
        QTest::newRow("other root") << "/storage/emulated/0/Pictures"
                                    << "holiday"
                                    << QStringList{u"/storage/emulated/0/Pictures/Holiday photo.jpg"_s};
        QTest::newRow("shell characters stay in the pattern")
            << "/sdcard"
            << "photo'; rm -rf /sdcard/Pictures; echo '" << QStringList{};
        QTest::newRow("nothing") << "/sdcard"
                                 << "zzz" << QStringList{};
    }
    void names() {
        QFETCH(QString, root);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(itemPaths(ADBClient::search(m_phone->serial(), root, query, 200)), found);
        QVERIFY(QFileInfo::exists(storage(u"Pictures/Holiday photo.jpg"_s)));
    }

    void details() {
        const QList<FileItem> items = ADBClient::search(m_phone->serial(), u"/sdcard"_s, u"photo"_s, 200);
        QCOMPARE(items.size(), 5);
        QVERIFY(items[0].isDirectory);
        QCOMPARE(items[0].sizeBytes, std::nullopt);
        for (const FileItem& item : items.mid(1)) {
            const QFileInfo local(storage(item.path.mid(8)));
            QVERIFY(!item.isDirectory);
            QCOMPARE(item.name, local.fileName());
            QCOMPARE(item.sizeBytes, local.size());
            QCOMPARE(item.modifiedAt->toSecsSinceEpoch(), local.lastModified().toSecsSinceEpoch());
        }
    }

    // The limit counts find's lines; every hit still gets its details, 40 at a time.
    void manyHits() {
        const QList<FileItem> items = ADBClient::search(m_phone->serial(), u"/sdcard"_s, u"many-"_s, 200);
        QCOMPARE(items.size(), 200);
        for (const FileItem& item : items)
            QCOMPARE(item.sizeBytes, 1);
        QVERIFY(std::is_sorted(items.begin(), items.end(),
                               [](const FileItem& a, const FileItem& b) { return a.name < b.name; }));
    }

private:
    QString storage(const QString& relative) const { return m_phone->storagePath() + u"/"_s + relative; }

    QTemporaryDir m_folder;
    std::unique_ptr<phonesim::AdbFixture> m_adb;
    phonesim::Device* m_phone = nullptr;
};

QTEST_GUILESS_MAIN(PhoneSearchTest)
#include "tst_phonesearch.moc"
