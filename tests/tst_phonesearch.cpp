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

// Sets up one simulated phone in initTestCase and lets the tests query that same file tree through
// ADBClient::search with the phone's serial. Expected values come either from lists written in the
// data rows or from the files on the host, reached through storage(). The tests share the tree and
// don't change it, so their order doesn't matter. A new file must not match an existing query by
// accident: "photo" below /sdcard, for example, has to keep giving exactly five hits.
class PhoneSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The phone's storage makes no links, so the one search follows is put in the folder behind it.
        QVERIFY(QDir().mkpath(m_folder.filePath(u"Links"_s)));
        // The target is relative to Links, so it leads to the Music folder beside it. The link
        // dangles until song.mp3 is written below.
        QVERIFY(QFile::link(u"../Music"_s, m_folder.filePath(u"Links/ToMusic"_s)));
        m_adb = std::make_unique<phonesim::AdbFixture>();
        phonesim::DeviceOptions options;
        options.storageFolder = m_folder.path();
        m_phone = &m_adb->addDevice(options);
        QVERIFY(m_adb->connect(*m_phone));
        // Photos exists just because x.png is put in it, and it is the folder that matches
        // "photo". The two dot names differ: .photo-hidden.jpg is hidden itself, while
        // photo-thumb.jpg has a plain name in a hidden folder and is expected among the hits.
        for (const QString& name :
             {u"Pictures/Holiday photo.jpg"_s, u"Pictures/Bob's photo.jpg"_s, u"Pictures/a|photo.jpg"_s,
              u"Pictures/.thumbs/photo-thumb.jpg"_s, u"Pictures/.photo-hidden.jpg"_s,
              u"Pictures/Photos/x.png"_s, u"Music/song.mp3"_s})
            TreeFiles::write(storage(name), name.toUtf8());
        // 250 files are more than the limit of 200 that manyHits passes. Padding to three digits
        // (many-007.txt) makes name order equal number order.
        for (int i = 0; i < 250; ++i)
            TreeFiles::write(storage(u"Many/many-%1.txt"_s.arg(i, 3, 10, QLatin1Char('0'))), "m");
        for (const QString& name :
             {u"Blanks/ lead.txt"_s, u"Blanks/a.txt "_s, u"Blanks/a.txt"_s, u"Blanks/Music /inside.txt"_s})
            TreeFiles::write(storage(name), name.toUtf8());
        for (const QString& name : {u"Breaks/a\u2028b.txt"_s, u"Breaks/a\rb.txt"_s, u"Breaks/a\vb.txt"_s})
            TreeFiles::write(storage(name), name.toUtf8());
        // A lone 0xE9 byte before a dot is not valid UTF-8, so this name can't be written as a
        // QString and goes in as bytes.
        TreeFiles::writeNamedByBytes(storage(u"Odd"_s), "caf\xe9.txt", "latin-1");
        TreeFiles::write(storage(u"Odd/cafe.txt"_s), "utf-8");
        // 40 paths of about 3.5 KB: one stat command for all of them is longer than the phone takes.
        const QString deep = u"Deep/"_s + QStringList(14, QString(249, u'd')).join(u'/');
        // Fourteen names of 249 letters and 13 slashes make 3499 characters, so 40 paths come to
        // about 140 KB. File i holds i bytes, which exposes details attached to the wrong path.
        for (int i = 0; i < 40; ++i)
            TreeFiles::write(storage(deep + u"/long-%1.txt"_s.arg(i, 2, 10, QLatin1Char('0'))),
                             QByteArray(i, 'l'));
    }
    // Ends the fixture while m_folder, the phone's storage, still exists.
    void cleanupTestCase() { m_adb.reset(); }

    void names_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // Files follow the folder by name without regard to case: a, Bob's, Holiday, photo-thumb.
        // Sorting by path or by character code would give another order.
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
        // One file reached by two paths counts as two hits; with equal names, the path decides the
        // order.
        QTest::newRow("through a link")
            << "/sdcard"
            << "song" << QStringList{u"/sdcard/Links/ToMusic/song.mp3"_s, u"/sdcard/Music/song.mp3"_s};
        // Hits keep the root as the caller spelled it; it is not turned into /sdcard.
        QTest::newRow("other root") << "/storage/emulated/0/Pictures"
                                    << "holiday"
                                    << QStringList{u"/storage/emulated/0/Pictures/Holiday photo.jpg"_s};
        // The quote would end a quoted pattern in the shell if it were passed on raw. names()
        // checks afterwards that Pictures survived.
        QTest::newRow("shell characters stay in the pattern")
            << "/sdcard"
            << "photo'; rm -rf /sdcard/Pictures; echo '" << QStringList{};
        QTest::newRow("nothing") << "/sdcard"
                                 << "zzz" << QStringList{};
        QTest::newRow("blanks at either end of names")
            << "/sdcard/Blanks"
            << "a.txt" << QStringList{u"/sdcard/Blanks/a.txt"_s, u"/sdcard/Blanks/a.txt "_s};
        QTest::newRow("blank at the start of a name") << "/sdcard/Blanks"
                                                      << "lead" << QStringList{u"/sdcard/Blanks/ lead.txt"_s};
        QTest::newRow("line breaks inside names other than a line feed")
            << "/sdcard/Breaks"
            << "b.txt"
            << QStringList{u"/sdcard/Breaks/a\u000bb.txt"_s, u"/sdcard/Breaks/a\rb.txt"_s,
                           u"/sdcard/Breaks/a\u2028b.txt"_s};
        // The blank before the closing slash belongs to the folder's name, so the root can't
        // simply be trimmed.
        QTest::newRow("inside a folder whose name ends in a blank")
            << "/sdcard/Blanks/Music /"
            << "inside" << QStringList{u"/sdcard/Blanks/Music /inside.txt"_s};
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
            // Dropping the 8 characters of "/sdcard/" turns the phone's path into one that
            // storage() takes.
            const QFileInfo local(storage(item.path.mid(8)));
            QVERIFY(!item.isDirectory);
            QCOMPARE(item.name, local.fileName());
            QCOMPARE(item.sizeBytes, local.size());
            QCOMPARE(item.modifiedAt->toSecsSinceEpoch(), local.lastModified().toSecsSinceEpoch());
        }
    }

    void nameThatIsNotUtf8DoesNotHideTheOthers() {
        const QList<FileItem> items = ADBClient::search(m_phone->serial(), u"/sdcard/Odd"_s, u"caf"_s, 200);
        // The undecodable byte shows as U+FFFD, which sorts after the "e" of cafe.txt.
        QCOMPARE(itemNames(items), (QStringList{u"cafe.txt"_s, u"caf\uFFFD.txt"_s}));
        QCOMPARE(items[0].sizeBytes, 5);
    }

    void longPathsKeepTheirDetails() {
        const QList<FileItem> items =
            ADBClient::search(m_phone->serial(), u"/sdcard/Deep"_s, u"long-"_s, 200);
        QCOMPARE(items.size(), 40);
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(items[i].name, u"long-%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')));
            QCOMPARE(items[i].sizeBytes, i);
            QVERIFY(items[i].modifiedAt);
        }
    }

    // The limit counts find's lines; every hit still gets its details, 40 at a time.
    void manyHits() {
        const QList<FileItem> items = ADBClient::search(m_phone->serial(), u"/sdcard"_s, u"many-"_s, 200);
        QCOMPARE(items.size(), 200);
        for (const FileItem& item : items)
            QCOMPARE(item.sizeBytes, 1);
        // Which 200 of the 250 files find lists first is left open, so the order is checked but
        // not the exact names.
        QVERIFY(std::is_sorted(items.begin(), items.end(),
                               [](const FileItem& a, const FileItem& b) { return a.name < b.name; }));
    }

private:
    QString storage(const QString& relative) const { return m_phone->storagePath() + u"/"_s + relative; }

    // Declared before m_adb, so it is destroyed after it and the folder outlasts the phone using
    // it.
    QTemporaryDir m_folder;
    std::unique_ptr<phonesim::AdbFixture> m_adb;
    phonesim::Device* m_phone = nullptr;
};

QTEST_GUILESS_MAIN(PhoneSearchTest)
#include "tst_phonesearch.moc"
