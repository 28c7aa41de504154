#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What the folder chooser is asked to show.
struct FolderChooserRequest {
    QString prompt;  // the confirm button's title
    QString message; // what the user is asked to do
    // None: the dialog opens at its own default location.
    std::optional<QString> startingFolder;

    bool operator==(const FolderChooserRequest&) const = default;
};

// The desktop's services: default applications, the file manager, the clipboard and the folder
// chooser. The application uses the system's; tests install one that records what was asked.
// GUI thread only.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Opens a file, a folder or a web address with the user's default application.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows the file manager with this one local file or folder selected.
    virtual void revealInFileManager(const QUrl& fileUrl) = 0;
    // Replaces whatever the clipboard held with this plain text.
    virtual void setClipboardText(const QString& text) = 0;
    // Modal. None when the user cancels or no dialog can be shown.
    virtual std::optional<QString> chooseFolder(const FolderChooserRequest& request) = 0;

    // The services in use: the system's unless others were installed.
    static DesktopServices& instance();
    // Not owned; nullptr restores the system's.
    static void setInstance(DesktopServices* services);
};
