// The process entry: the application's start-up steps, then its window group's first window.
// The process ends when the last window has closed and no queue of a closed window still runs.
#include "App/DavaderOroApp.h"
#include "Core/BundleInfo.h"
#include "Platform/SystemDialogs.h"
#include "Views/IconProvider.h"
#include "Views/WindowGroup.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Pellora_ViewsPlugin)

int main(int argc, char* argv[]) {
    // Widgets only for the dialogs: the folder chooser, the alerts and the update outcome.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    // Qt files the settings under the organisation name on Linux, where earlier builds stored them
    // too, and under the id's domain on macOS; the desktop entry is named by the id.
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    const QString applicationID = BundleInfo::value(QStringLiteral("CFBundleIdentifier"));
    QStringList domain = applicationID.split(QLatin1Char('.'));
    domain.removeLast();
    std::reverse(domain.begin(), domain.end());
    QApplication::setOrganizationDomain(domain.join(QLatin1Char('.')));
    QApplication::setDesktopFileName(applicationID);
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
