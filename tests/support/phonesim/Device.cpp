/*
 * Runs a simulated phone: an acceptor thread listens on a loopback port and wraps each accepted
 * socket in a Connection, all of them sharing one DeviceContext. The constructor prepares the
 * storage, then the listener, then the context, which needs the port for its serial, and starts
 * the acceptor last. Unplugging wakes the acceptor through an eventfd, joins it and drops the
 * connections; reconnecting listens again with the same context. Changed controls are stored in
 * the context first and then announced to the open connections.
 */
#include "Device.h"

#include "Connection.h"
#include "DeviceContext.h"
#include "Loopback.h"
#include "StorageServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace phonesim {

namespace {

std::map<std::string, std::string> properties(const DeviceOptions& options, const QString& serial) {
    // "Pixel 8 Pro" becomes "pixel_8_pro": lower case, with each character that is neither letter
    // nor digit replaced by an underscore.
    QString product = options.model.toLower();
    for (QChar& c : product)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    std::map<std::string, std::string> all = {
        {"ro.product.model", options.model.toStdString()},
        {"ro.product.name", product.toStdString()},
        {"ro.product.device", product.toStdString()},
        {"ro.product.brand", "google"},
        {"ro.product.manufacturer", "Google"},
        {"ro.product.cpu.abi", "x86_64"},
        {"ro.build.version.release", "14"},
        {"ro.build.version.sdk", "34"},
        {"ro.build.type", "user"},
        {"ro.serialno", serial.toStdString()},
        {"sys.boot_completed", "1"},
    };
    // Applied last, so a caller's value replaces the default of the same name. The banner is built
    // from this map and follows the change.
    for (auto it = options.properties.begin(); it != options.properties.end(); ++it)
        all[it.key().toStdString()] = it.value().toStdString();
    return all;
}

// Once a process for each kind, so that a test run's log says what its phones stood on.
void announce(StorageKind kind) {
    static std::once_flag folding, plain;
    if (kind == StorageKind::caseFolding)
        std::call_once(folding, [] {
            qInfo("phonesim: shared storage ignores case and refuses links (a FUSE mount); "
                  "PELLORA_PHONESIM_STORAGE=plain makes it a plain folder");
        });
    else
        std::call_once(plain, [] { qInfo("phonesim: shared storage is a plain folder (case-sensitive)"); });
}

std::string banner(const std::map<std::string, std::string>& props) {
    std::string text = "device::";
    for (const char* key : {"ro.product.name", "ro.product.model", "ro.product.device"})
        text += std::string(key) + '=' + props.at(key) + ';';
    return text + "features=shell_v2,stat_v2,ls_v2,fixed_push_mkdir";
}

} // namespace

// An unknown value throws instead of falling back, so a misspelt setting can't quietly run the
// tests on the other kind of storage.
StorageKind defaultStorageKind() {
    const QString chosen = qEnvironmentVariable("PELLORA_PHONESIM_STORAGE");
    if (chosen.isEmpty() || chosen == QLatin1String("folding"))
        return StorageKind::caseFolding;
    if (chosen == QLatin1String("plain"))
        return StorageKind::plainFolder;
    throw std::invalid_argument("PELLORA_PHONESIM_STORAGE is \"" + chosen.toStdString() +
                                "\"; it may be \"folding\" (the default) or \"plain\"");
}

struct Device::Impl {
    QString model;
    QTemporaryDir runtime;
    // Declared after the runtime folder, so that it is stopped, and the storage unmounted, before
    // anything removes that folder.
    std::unique_ptr<StorageServer> storageServer;
    QString storage;
    quint16 port = 0;
    std::shared_ptr<DeviceContext> context;

    std::mutex mutex; // guards the members below and the plug state
    int listener = -1;
    int wake = -1;
    std::thread acceptor;
    std::vector<std::unique_ptr<Connection>> connections;

    ~Impl() {
        // Reached with an open listener when the Device constructor throws before the acceptor
        // starts; ~Device doesn't run then. In the normal course unplug has already closed it and
        // set it to -1.
        if (listener >= 0 && !acceptor.joinable())
            ::close(listener);
        if (storageServer && !storageServer->stop()) {
            qWarning("phonesim: the storage stays mounted at %s; its runtime folder is left behind",
                     qPrintable(runtime.filePath(QStringLiteral("sdcard"))));
            // Removing the runtime folder would descend into the mount and delete the files of the
            // folder behind it.
            runtime.setAutoRemove(false);
        }
    }

    // Storing the bound port makes a later listen ask for the same one, so the serial survives a
    // disconnect and reconnect.
    void listen() {
        listener = loopback::listen(port);
        port = loopback::localPort(listener);
    }

    void startAccepting() {
        acceptor = std::thread([this] { acceptLoop(); });
    }

    // Does nothing when already unplugged, so the destructor may follow a disconnect.
    void unplug() {
        {
            std::lock_guard lock(mutex);
            if (listener < 0)
                return;
            const uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
        }
        // Joined with the mutex released: the acceptor may be waiting for it to add a connection,
        // and holding it here would deadlock.
        acceptor.join();
        std::lock_guard lock(mutex);
        ::close(listener);
        listener = -1;
        // Reading sets the eventfd's counter back to zero. Left set, it would end the next
        // acceptor as soon as reconnect started it.
        uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(wake, &count, sizeof count);
        // All are hung up before any is destroyed, so they wind down together and not one after
        // another.
        for (auto& c : connections)
            c->hangUp();
        // Their destructors join their threads.
        connections.clear();
    }

    void acceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            // Looked at before the listener, so a host that connects during an unplug isn't
            // accepted any more.
            if (fds[1].revents)
                return;
            // Also covers a poll interrupted by a signal, where revents is still the zero it was
            // set to above.
            if (!(fds[0].revents & POLLIN))
                continue;
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) {
                // Out of descriptors, say: wait instead of spinning on a listener that stays readable.
                if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const int one = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mutex);
            // Drops connections whose reader is done, so joining them here takes hardly any time.
            // An ended connection stays in the list until the next host arrives or the phone is
            // unplugged.
            std::erase_if(connections, [](const auto& c) { return c->finished(); });
            connections.push_back(std::make_unique<Connection>(socket, context));
        }
    }

    void controlsChanged() {
        std::lock_guard lock(mutex);
        for (auto& c : connections)
            c->controlsChanged();
    }
};

Device::Device(const DeviceOptions& options)
    : d(std::make_unique<Impl>()) {
    if (!d->runtime.isValid())
        throw std::runtime_error("cannot create the device's runtime folder");
    d->model = options.model;
    QString folder = options.storageFolder;
    if (folder.isEmpty()) {
        folder = d->runtime.filePath(QStringLiteral("storage"));
        QDir().mkpath(folder);
    }
    if (!QFileInfo(folder).isDir())
        throw std::runtime_error("storage folder does not exist: " + folder.toStdString());
    if (options.storage == StorageKind::caseFolding) {
        d->storage = d->runtime.filePath(QStringLiteral("sdcard"));
        QDir().mkpath(d->storage);
        d->storageServer = std::make_unique<StorageServer>(d->runtime.path().toStdString(),
                                                           folder.toStdString(), d->storage.toStdString());
    } else {
        d->storage = folder;
        d->storageServer = std::make_unique<StorageServer>(d->runtime.path().toStdString(), "", "");
    }
    announce(options.storage);
    // Has to exist before the acceptor starts, since it is what ends that thread's endless poll.
    d->wake = eventfd(0, EFD_CLOEXEC);
    d->port = options.port;
    d->listen();

    // The serial contains the port, which is known only after listening. A host that connects
    // before the acceptor runs waits in the listener's queue.
    const auto props = properties(options, serial());
    StorageRoot storage(d->storage.toStdString());
    // From here on storagePath returns the path as StorageRoot gives it, the same one the sandbox
    // gets. Both reads of it come before the storage is moved into the context.
    d->storage = QString::fromStdString(storage.hostPath());
    Sandbox sandbox(d->runtime.path().toStdString(), storage.hostPath(), props, options.storageBytes);
    d->context = std::make_shared<DeviceContext>(banner(props), std::move(storage), std::move(sandbox));
    d->startAccepting();
}

Device::~Device() {
    // The acceptor polls the wake descriptor, so it is joined here before that descriptor is
    // closed.
    d->unplug();
    ::close(d->wake);
}

quint16 Device::port() const {
    return d->port;
}

QString Device::serial() const {
    return QStringLiteral("127.0.0.1:") + QString::number(d->port);
}

QString Device::model() const {
    return d->model;
}

QString Device::storagePath() const {
    return d->storage;
}

QString Device::expectedState() const {
    // Offline wins when both are set, as in the handshake, where an offline device never gets as
    // far as the challenge.
    if (d->context->offline())
        return QStringLiteral("offline");
    return d->context->unauthorized() ? QStringLiteral("unauthorized") : QStringLiteral("device");
}

void Device::setUnauthorized(bool on) {
    // The context changes before the connections are told. A connection added in between reads the
    // new value in its handshake, and one already listed gets it from controlsChanged.
    d->context->setUnauthorized(on);
    d->controlsChanged();
}

void Device::setOffline(bool on) {
    d->context->setOffline(on);
    d->controlsChanged();
}

void Device::disconnect() {
    d->unplug();
}

void Device::reconnect() {
    // The new acceptor may start while this lock is held; it needs the mutex only once it has
    // accepted a socket.
    std::lock_guard lock(d->mutex);
    if (d->listener >= 0)
        return;
    d->listen();
    d->startAccepting();
}

void Device::setThrottle(qint64 bytesPerSecond) {
    d->context->setThrottle(bytesPerSecond);
}

void Device::cutShellAnswers(std::optional<qint64> afterBytes) {
    // No value is passed on as -1. A negative count becomes 0, so that -5 isn't mistaken for it.
    d->context->setShellCut(afterBytes ? std::max<qint64>(*afterBytes, 0) : -1);
}

void Device::failPath(const QString& devicePath, const QString& message) {
    d->context->failPath(devicePath.toStdString(), message.toStdString());
}

} // namespace phonesim
