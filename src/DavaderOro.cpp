// The process entry: one window of the application, its content the root view.
#include "Models/AppState.h"
#include "Views/IconProvider.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pellora_ViewsPlugin)

int main(int argc, char* argv[]) {
    // Widgets only for the folder chooser and the alerts.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    AppState::registerQmlType();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // not a default import path before Qt 6.5
    IconProvider::install(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pellora/Views/AppWindow.qml")));
    return QApplication::exec();
}
