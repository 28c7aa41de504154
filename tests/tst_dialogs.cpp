// The desktop's alerts: what the new-folder alert shows and what the user's answer returns.
#include "Platform/SystemDialogs.h"
#include "State/AppState.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives null until the alert is on screen, so callers poll it with QTRY_VERIFY instead of calling
// it once. The visibility check keeps a hidden dialog with the same object name from being taken
// for the open one.
QDialog* openAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("textAlert") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

Dialogs::TextAlert newFolderAlert() {
    return {QStringLiteral("New Folder"),
            QStringLiteral("Enter a name for the new folder:"),
            {QStringLiteral("Create"), QStringLiteral("Cancel")},
            QStringLiteral("New Folder"),
            QSizeF(240, 24)};
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersWithTheButtonAndTheText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");         // pressed instead of clicking, when not 0
        QTest::addColumn<QString>("clicked"); // objectName of the button clicked
        QTest::addColumn<int>("buttonIndex");
        QTest::newRow("Create clicked")
            << QStringLiteral("Photos") << 0 << QStringLiteral("textAlertButton0") << 0;
        QTest::newRow("Cancel clicked")
            << QStringLiteral("Photos") << 0 << QStringLiteral("textAlertButton1") << 1;
        QTest::newRow("Return is Create")
            << QStringLiteral("Photos") << int(Qt::Key_Return) << QString() << 0;
        QTest::newRow("Escape closes") << QStringLiteral("Photos") << int(Qt::Key_Escape) << QString() << -1;
    }
    void answersWithTheButtonAndTheText() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, clicked);
        QFETCH(int, buttonIndex);

        std::optional<Dialogs::TextAlertResponse> response;
        // The closure has a name because the coroutine reaches `response` through it after
        // resuming; a temporary lambda would be gone by then.
        auto run = [&]() -> QCoro::Task<> {
            response = co_await SystemDialogs::showTextAlert(newFolderAlert());
        };
        // The coroutine runs up to its first suspension here and finishes later from the event
        // loop, which the retrying checks below keep running.
        auto task = run();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openAlert()));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("textAlertField"));
        QCOMPARE(field->text(), QStringLiteral("New Folder"));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("textAlertButton0"))->text(),
                 QStringLiteral("Create"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("textAlertButton0"))->isDefault());

        field->setText(typed);
        // Keys go to the text field, not to a button, so the Return row shows that the default
        // button answers while the user is typing.
        if (key != 0)
            QTest::keyClick(field, Qt::Key(key));
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(clicked), Qt::LeftButton);
        QTRY_VERIFY(response.has_value());
        QCOMPARE(response->buttonIndex, buttonIndex);
        // The typed text comes back for every answer: Cancel gives 1 and Escape gives -1, both
        // still with "Photos".
        QCOMPARE(response->text, typed);
    }

    void newFolderThroughTheAlert() {
        // Must be set before createMacFolder() so that its question reaches the real alert. The
        // presenter is shared state, hence the reset at the end.
        Dialogs::setTextAlertPresenter(&SystemDialogs::showTextAlert);
        QTemporaryDir home;
        auto state = AppState::designPreview();
        QCoro::waitFor(state->browseMac(home.path()));
        // Not awaited yet, since the task finishes only after the alert is answered below.
        auto creating = state->createMacFolder();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openAlert()));
        // The blanks around the name must be dropped: the folder checked below is "Trip".
        dialog->findChild<QLineEdit*>(QStringLiteral("textAlertField"))->setText(QStringLiteral("  Trip  "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("textAlertButton0")),
                          Qt::LeftButton);
        QCoro::waitFor(std::move(creating));
        QVERIFY(QDir(home.path() + QStringLiteral("/Trip")).exists());
        QTRY_COMPARE(state->macItems().size(), 1);
        Dialogs::setTextAlertPresenter({});
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
