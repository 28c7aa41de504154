/*
 * Hands URLs, reveal requests, clipboard text and folder choices to the desktop through Qt.
 * Revealing has the most paths: macOS launches the system's open tool, while elsewhere a D-Bus
 * call goes out and the containing folder is opened instead, at once when the bus is not connected
 * or later when the call fails. The clipboard and the chooser first check the kind of application
 * object and do nothing without the right one.
 */
#include "Platform/SystemDesktopServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#if defined(Q_OS_MACOS)
#include <QProcess>
#endif

SystemDesktopServices::SystemDesktopServices(const QDBusConnection& bus)
    : m_bus(bus) {}

bool SystemDesktopServices::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void SystemDesktopServices::revealInFileManager(const QUrl& fileUrl) {
#if defined(Q_OS_MACOS)
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), fileUrl.toLocalFile()});
#else
    // The fallback target is the parent folder: /home/a/b.txt gives /home/a.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(fileUrl.toLocalFile()).absolutePath());
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The interface takes URIs, not paths, so the URL goes out percent-encoded: a space travels as
    // %20.
    call << QStringList{fileUrl.toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous: a file manager started by D-Bus activation may take seconds to answer, and the
    // GUI thread must not wait for it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // This method has returned by the time the answer comes, so the lambda holds its own copy of
    // the folder and does not touch this object.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* finished) {
                         if (finished->isError())
                             QDesktopServices::openUrl(folder);
                         // The watcher has no parent, so it must free itself; deleteLater, because
                         // its own signal is still being delivered here.
                         finished->deleteLater();
                     });
#endif
}

void SystemDesktopServices::setClipboardText(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // setText puts new data in place of all the old formats, not only the text.
    QGuiApplication::clipboard()->setText(text);
}

std::optional<QString> SystemDesktopServices::chooseFolder(const FolderChooserRequest& request) {
    // Widgets need a QApplication; the cast also gives null when no application object exists.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    // A file dialog has no message line; its title is where the request is read.
    dialog.setWindowTitle(request.message);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (request.startingFolder)
        dialog.setDirectory(*request.startingFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
