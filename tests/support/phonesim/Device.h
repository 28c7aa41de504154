#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace phonesim {

// What the shared storage is on the host. A phone's ignores case (keeping each name's first
// spelling) and refuses links: the case-folding storage is a FUSE mount over the folder that does
// the same. The plain folder is for hosts without FUSE: case-sensitive, and it takes links.
enum class StorageKind { caseFolding, plainFolder };
// caseFolding, unless the environment says PELLORA_PHONESIM_STORAGE=plain.
StorageKind defaultStorageKind();

struct DeviceOptions {
    QString model = QStringLiteral("Pixel 7");
    // The folder shown as /sdcard; empty: a fresh one that lives as long as the device.
    QString storageFolder;
    // The size df reports for the storage (what it holds counts as used).
    qint64 storageBytes = 64'000'000'000;
    // Extra getprop values, or ones that replace the defaults derived from the model.
    QMap<QString, QString> properties;
    // 0: any free loopback port.
    quint16 port = 0;
    StorageKind storage = defaultStorageKind();
};

// A simulated Android phone on adb's TCP transport: `adb connect 127.0.0.1:PORT` reaches it.
// Its shell runs Android's userland (mksh, toybox) in a bubblewrap sandbox; its sync service
// serves the storage folder. Every control may be used at any moment, also mid-transfer.
class Device {
public:
    explicit Device(const DeviceOptions& options = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    quint16 port() const;
    QString serial() const; // "127.0.0.1:PORT"
    QString model() const;
    // Where this host sees the storage as the phone has it (the mount, for the case-folding kind):
    // tests set up and check files there.
    QString storagePath() const;
    // How `adb devices` lists the device while it is plugged in: device, unauthorized or offline.
    QString expectedState() const;

    // Demands AUTH and rejects every key: adb lists the device as "unauthorized".
    void setUnauthorized(bool on);
    // Takes connections but never answers them: adb lists the device as "offline".
    void setOffline(bool on);
    // Unplugs: drops every connection and refuses new ones until reconnect().
    void disconnect();
    void reconnect();
    // Caps push and pull to this many bytes per second (0: no cap).
    void setThrottle(qint64 bytesPerSecond);
    // Every shell answer from now on stops after this many bytes of standard output, without its
    // exit status, as when the phone drops off mid-answer; none: answers run whole again.
    void cutShellAnswers(std::optional<qint64> afterBytes);
    // Push to and pull from the path (or anything below it) fail with the message.
    void failPath(const QString& devicePath, const QString& message = QStringLiteral("Permission denied"));

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace phonesim
