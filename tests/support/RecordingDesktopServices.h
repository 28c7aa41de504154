#pragma once

#include "Platform/SystemDesktopServices.h"

#include <QList>
#include <QUrl>

#include <optional>

// Installed for its lifetime: records what was asked of the desktop instead of opening windows;
// the clipboard stays the real one (the offscreen platform's).
class RecordingDesktopServices : public SystemDesktopServices {
public:
    RecordingDesktopServices() { DesktopServices::setInstance(this); }
    ~RecordingDesktopServices() override { DesktopServices::setInstance(nullptr); }
    RecordingDesktopServices(const RecordingDesktopServices&) = delete;
    RecordingDesktopServices& operator=(const RecordingDesktopServices&) = delete;

    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return true;
    }
    void revealInFileManager(const QUrl& fileUrl) override { revealedUrls.append(fileUrl); }
    std::optional<QString> chooseFolder(const FolderChooserRequest& request) override {
        chooserRequests.append(request);
        return chooserAnswer;
    }

    QList<QUrl> openedUrls;
    QList<QUrl> revealedUrls;
    QList<FolderChooserRequest> chooserRequests;
    // What the "user" picks; none is a cancel.
    std::optional<QString> chooserAnswer;
};
