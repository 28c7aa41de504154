// The process entry: the application's start-up steps, then its window group's first window.
// The process ends when the last window has closed and no queue of a closed window still runs.
#include "Models/AppState.h"
#include "Platform/SystemDialogs.h"
#include "Views/DavaderOroApp.h"
#include "Views/IconProvider.h"
#include "Views/WindowGroup.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pellora_ViewsPlugin)

int main(int argc, char* argv[]) {
    // Widgets only for the dialogs: the folder chooser, the alerts and the update outcome.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    AppState::registerQmlType();
    Dialogs::setTextAlertPresenter(&SystemDialogs::showTextAlert);

    const DavaderOro application;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // not a default import path before Qt 6.5
    IconProvider::install(engine);
    WindowGroup windows(engine, application.updater());
    if (!windows.openWindow())
        return 1;
    return QApplication::exec();
}
