#pragma once

#include "Stream.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace phonesim {

class DeviceContext;

// One TCP connection from the host: the handshake (CNXN, or AUTH for an unauthorized device, or
// silence for an offline one), then streams, each served on a thread of its own so that a slow
// service never holds up the reader.
class Connection : public MessageSink {
public:
    Connection(int socket, std::shared_ptr<const DeviceContext> device);
    ~Connection() override; // hangs up, and returns once every thread has ended
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void hangUp();
    bool finished() const { return m_finished; }
    // The device's online or authorized state changed: greet a waiting host, or drop a served one.
    void controlsChanged();

    bool sendMessage(uint32_t command, uint32_t arg0, uint32_t arg1, std::string_view payload) override;

private:
    enum class State { greeting, waitingOnline, authorizing, online };
    struct Service {
        std::shared_ptr<Stream> stream;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void readLoop();
    bool readExact(char* data, size_t length);
    void onConnect(uint32_t hostMaxPayload);
    void onAuth(uint32_t kind);
    void onOpen(uint32_t hostId, const std::string& payload);
    void admitOrChallenge(); // with m_stateMutex held
    void sendToken();
    Stream* stream(uint32_t localId);
    void reap(bool all);

    const int m_socket;
    const std::shared_ptr<const DeviceContext> m_device;
    std::mutex m_writeMutex;
    std::mutex m_stateMutex;
    State m_state = State::greeting;
    size_t m_maxPayload;
    uint32_t m_nextId = 1;
    std::map<uint32_t, Service> m_services; // the reader's alone
    std::atomic<bool> m_finished = false;
    std::thread m_reader;
};

} // namespace phonesim
