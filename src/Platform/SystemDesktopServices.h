#pragma once

#include "Platform/DesktopServices.h"

#include <QDBusConnection>

#include <optional>

// The desktop services of the system the application runs on. Revealing asks the file manager
// over the freedesktop D-Bus interface (macOS: the system's reveal) and opens the containing
// folder when no file manager answers. The folder chooser needs a QApplication.
class SystemDesktopServices : public DesktopServices {
public:
    // Reveals through the session bus.
    SystemDesktopServices() = default;
    // Reveals through `bus` (tests pass a private bus, or a disconnected one).
    explicit SystemDesktopServices(const QDBusConnection& bus);

    bool openUrl(const QUrl& url) override;
    void revealInFileManager(const QUrl& fileUrl) override;
    void setClipboardText(const QString& text) override;
    std::optional<QString> chooseFolder(const FolderChooserRequest& request) override;

private:
    // Empty: the session bus, looked up only when needed.
    std::optional<QDBusConnection> m_bus;
};
