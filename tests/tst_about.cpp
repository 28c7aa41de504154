// The About sheet: its texts from the bundle's dictionary, the feedback mail link and the controls.
#include "Core/BundleInfo.h"
#include "Views/AboutInfo.h"
#include "support/RecordingDesktopServices.h"
#include "support/ViewHarness.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

using Dictionary = QMap<QString, QString>;

const QString shortKey = QStringLiteral("CFBundleShortVersionString");
const QString buildKey = QStringLiteral("CFBundleVersion");
const QString copyrightKey = QStringLiteral("NSHumanReadableCopyright");
const QString fallbackCopyright = QStringLiteral("Copyright \u00A9 2026 Pellora.");

// Stands in for the bundle. The lambda keeps its own copy of the dictionary, so the lookup stays
// valid when it was built from a temporary one, as in feedbackMailIsFullyEncoded.
AboutInfo::InfoLookup lookupIn(const Dictionary& dictionary) {
    return [dictionary](const QString& key) -> std::optional<QString> {
        const auto found = dictionary.constFind(key);
        // An absent key gives nullopt, a key with an empty value gives an empty string. AboutInfo
        // treats the two differently, so the lookup must not merge them.
        if (found == dictionary.constEnd())
            return std::nullopt;
        return *found;
    };
}

// Clicks the middle of the named item. The point is mapped from the item's own coordinates to the
// scene, because the click is sent to the window. If the item is missing, QVERIFY2 leaves this
// function alone: the failure is recorded, but the calling test goes on.
void click(ViewHarness& views, const QString& objectName) {
    QQuickItem* item = views.find(objectName);
    QVERIFY2(item, qPrintable(objectName));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(views.window(), Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

// The text and mail tests feed AboutInfo from small dictionaries through lookupIn. The sheet tests
// load AboutView in a ViewHarness and compare it with a default AboutInfo, so they hold whatever
// version the test's own bundle carries.
class AboutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Needs a short version in the test program's own bundle information; the first check fails
    // without it.
    void bundleLookupTellsAbsentFromPresent() {
        QVERIFY(BundleInfo::lookup(shortKey).has_value());
        QVERIFY(!BundleInfo::lookup(QStringLiteral("NoSuchKey")).has_value());
        // value() gives an empty string for an absent key, so only lookup() can tell absent from
        // empty.
        QCOMPARE(BundleInfo::value(QStringLiteral("NoSuchKey")), QString());
    }

    void textsFollowTheBundle_data() {
        QTest::addColumn<Dictionary>("dictionary");
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("versionLabel");
        QTest::addColumn<QString>("copyright");
        QTest::newRow("everything") << Dictionary{{shortKey, QStringLiteral("1.2")},
                                                  {buildKey, QStringLiteral("34")},
                                                  {copyrightKey, QStringLiteral("\u00A9 Someone")}}
                                    << QStringLiteral("1.2") << QStringLiteral("Version 1.2 (34)")
                                    << QStringLiteral("\u00A9 Someone");
        // Without the short version key 0.1.0 takes its place, and the build number is still added
        // in parentheses.
        QTest::newRow("no short version")
            << Dictionary{{buildKey, QStringLiteral("34")}} << QStringLiteral("0.1.0")
            << QStringLiteral("Version 0.1.0 (34)") << fallbackCopyright;
        QTest::newRow("empty dictionary") << Dictionary{} << QStringLiteral("0.1.0")
                                          << QStringLiteral("Version 0.1.0") << fallbackCopyright;
        // An empty build counts as none: the label ends after 1.2 and has no empty parentheses.
        QTest::newRow("empty build") << Dictionary{{shortKey, QStringLiteral("1.2")}, {buildKey, QString()}}
                                     << QStringLiteral("1.2") << QStringLiteral("Version 1.2")
                                     << fallbackCopyright;
        // Here both keys are present, so neither fallback applies. The label keeps its trailing
        // space, since nothing follows "Version " when the short version is empty and there is no
        // build.
        QTest::newRow("empty short version and copyright stay empty")
            << Dictionary{{shortKey, QString()}, {copyrightKey, QString()}} << QString()
            << QStringLiteral("Version ") << QString();
    }
    void textsFollowTheBundle() {
        QFETCH(Dictionary, dictionary);
        QFETCH(QString, shortVersion);
        QFETCH(QString, versionLabel);
        QFETCH(QString, copyright);
        const AboutInfo about(lookupIn(dictionary));
        QCOMPARE(about.shortVersion(), shortVersion);
        QCOMPARE(about.versionLabel(), versionLabel);
        QCOMPARE(about.copyright(), copyright);
    }

    // The subject carries the short version alone, the body the whole version label. The body
    // opens with two line breaks, which leaves room for the writer's text above the dashes.
    void feedbackMailNamesTheVersion_data() {
        QTest::addColumn<Dictionary>("dictionary");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("version and build")
            << Dictionary{{shortKey, QStringLiteral("1.2")}, {buildKey, QStringLiteral("34")}}
            << QStringLiteral("Pellora feedback (v1.2)")
            << QStringLiteral("\n\n---\nPellora Version 1.2 (34)");
        QTest::newRow("no short version")
            << Dictionary{{buildKey, QStringLiteral("34")}} << QStringLiteral("Pellora feedback (v0.1.0)")
            << QStringLiteral("\n\n---\nPellora Version 0.1.0 (34)");
        // Characters that mean something in a query, or to a form decoder, arrive as they are.
        QTest::newRow("query characters in the version")
            << Dictionary{{shortKey, QStringLiteral("2+b&x=%41 é")}}
            << QStringLiteral("Pellora feedback (v2+b&x=%41 é)")
            << QStringLiteral("\n\n---\nPellora Version 2+b&x=%41 é");
    }
    // Checks the link twice: first its encoded form, for characters that must not stand there
    // bare, then its decoded items, for the exact texts.
    void feedbackMailNamesTheVersion() {
        QFETCH(Dictionary, dictionary);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QUrl url = AboutInfo(lookupIn(dictionary)).feedbackMailUrl();
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("feedback@pellora.example"));

        const QString encodedQuery = url.query(QUrl::FullyEncoded);
        // The pattern has no plus sign, which a form decoder would turn into a space, and no bare
        // parentheses, spaces or letters beyond ASCII. It must let & and = through, as they
        // separate the items; one left bare inside a value is caught by the item checks below.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9%._~=&-]*$")).match(encodedQuery).hasMatch(),
                 qPrintable(encodedQuery));
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        // An unescaped & in the version 2+b&x=%41 would split the value and give a third item, x.
        // An unescaped percent sign would show as well, with %41 decoded to A.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0), qMakePair(QStringLiteral("subject"), subject));
        QCOMPARE(items.at(1), qMakePair(QStringLiteral("body"), body));
    }

    // Spells out the whole link for one version: spaces become %20, parentheses %28 and %29, and
    // line breaks %0A.
    void feedbackMailIsFullyEncoded() {
        const AboutInfo about(
            lookupIn({{shortKey, QStringLiteral("1.2")}, {buildKey, QStringLiteral("34")}}));
        QCOMPARE(about.feedbackMailUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:feedback@pellora.example?subject=Pellora%20feedback%20%28v1.2%29"
                                "&body=%0A%0A---%0APellora%20Version%201.2%20%2834%29"));
    }

    void sheetShowsTheBundlesTexts() {
        ViewHarness views;
        QQuickItem* sheet = views.show(QStringLiteral("AboutView { }"));
        QVERIFY(sheet);
        QCOMPARE(sheet->implicitWidth(), 340.0);
        // Built from the same default source as the sheet is expected to use, so no version number
        // is written into this test.
        const AboutInfo about;
        QCOMPARE(views.find(QStringLiteral("aboutTitle"))->property("text").toString(),
                 QStringLiteral("Pellora (") + about.shortVersion() + QLatin1Char(')'));
        QCOMPARE(views.find(QStringLiteral("aboutCopyright"))->property("text").toString(),
                 about.copyright());
        QCOMPARE(views.find(QStringLiteral("aboutWebsite"))->property("text").toString(),
                 QStringLiteral("pellora.example"));
        // Ready means that the picture was really loaded; an Image item with a wrong source would
        // exist too, but with another status.
        QCOMPARE(views.find(QStringLiteral("aboutIcon"))->property("status").toInt(), 1); // Image.Ready
    }

    void linksOpenThroughTheDesktop() {
        RecordingDesktopServices desktop;
        ViewHarness views;
        QVERIFY(views.show(QStringLiteral("AboutView { }")));
        click(views, QStringLiteral("aboutWebsite"));
        click(views, QStringLiteral("aboutFeedback"));
        const AboutInfo about;
        // The order counts: the website was clicked first, the feedback link second, and nothing
        // else may have been opened.
        QCOMPARE(desktop.openedUrls,
                 (QList<QUrl>{QUrl(QStringLiteral("https://pellora.example/")), about.feedbackMailUrl()}));
    }

    // Each row is one way to dismiss the sheet. The focused item and the key are used together,
    // and the row with key 0 uses the mouse instead.
    void closeAndReturnDismiss_data() {
        QTest::addColumn<bool>("inLoader");   // made by a loader that passes no focus on, as in the window
        QTest::addColumn<QString>("focused"); // the item given focus; empty: none is handed over
        QTest::addColumn<int>("key");         // 0: click the Close button
        QTest::newRow("Close button") << false << QString() << 0;
        QTest::newRow("Return") << false << QStringLiteral("sheet") << int(Qt::Key_Return);
        QTest::newRow("Enter") << false << QStringLiteral("sheet") << int(Qt::Key_Enter);
        // Return must close the sheet even while a link has the focus, and must not open that
        // link; the check on openedUrls at the end covers the second half.
        QTest::newRow("Return on a focused link")
            << false << QStringLiteral("aboutFeedback") << int(Qt::Key_Return);
        QTest::newRow("Return in a loader, no focus handed over") << true << QString() << int(Qt::Key_Return);
    }
    void closeAndReturnDismiss() {
        QFETCH(bool, inLoader);
        QFETCH(QString, focused);
        QFETCH(int, key);
        RecordingDesktopServices desktop;
        ViewHarness views;
        // In both forms the sheet sits inside another root item and is found by its object name.
        // The loader starts inactive, so in that row the sheet does not exist until active is set
        // below.
        QQuickItem* root = views.show(
            inLoader ? QStringLiteral(
                           "Loader { active: false; sourceComponent: AboutView { objectName: 'sheet' } }")
                     : QStringLiteral("Item { AboutView { objectName: 'sheet' } }"));
        QVERIFY(root);
        // The window's sheet is made when it opens, inside the shown window.
        if (inLoader)
            root->setProperty("active", true);
        QQuickItem* sheet = views.find(QStringLiteral("sheet"));
        QVERIFY(sheet);
        // Connected by name, because the sheet is held as a plain QQuickItem, which has no C++
        // signal called dismissed.
        QSignalSpy dismissed(sheet, SIGNAL(dismissed()));
        if (key == 0) {
            click(views, QStringLiteral("aboutClose"));
        } else {
            if (!focused.isEmpty()) {
                QQuickItem* target = views.find(focused);
                target->forceActiveFocus();
                // The focus may take effect only after some events have run. A key sent earlier
                // could go to another item.
                QTRY_VERIFY(target->hasActiveFocus());
            }
            // The key is sent to the window, which passes it to whichever item has the active
            // focus. In the loader row the test gives focus to nobody, so the sheet has to take it
            // by itself.
            QTest::keyClick(views.window(), Qt::Key(key));
        }
        // Exactly one: a key press handled both by the focused link and by the sheet must not
        // dismiss it twice.
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(desktop.openedUrls.isEmpty());
    }
};

// Makes a GUI application, which the window and the mouse and key events need.
QTEST_MAIN(AboutTest)
#include "tst_about.moc"
