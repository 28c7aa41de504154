/*
 * Serves file requests from one stream until QUIT, a broken request or the end of the stream. The
 * session gathers incoming payloads in one buffer and reads requests from it, wherever the payload
 * borders fall; answers collect in a second buffer, which is sent before the session waits for
 * more input. Device paths go through the storage's resolve or prepareFile before the host's files
 * are touched. A request that fails in an orderly way is answered and the session goes on, while a
 * lost stream or malformed data ends it.
 */
#include "SyncService.h"

#include "AndroidIds.h"
#include "DeviceContext.h"
#include "FdIo.h"
#include "Stream.h"
#include "Throttle.h"
#include "Wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace phonesim {

namespace {

using wire::fourcc;
using wire::putU32;
using wire::putU64;

constexpr uint32_t STAT = fourcc("STAT"), STA2 = fourcc("STA2"), LST2 = fourcc("LST2");
constexpr uint32_t LIST = fourcc("LIST"), LIS2 = fourcc("LIS2"), DENT = fourcc("DENT"), DNT2 = fourcc("DNT2");
constexpr uint32_t SEND = fourcc("SEND"), RECV = fourcc("RECV"), DATA = fourcc("DATA"), DONE = fourcc("DONE");
constexpr uint32_t OKAY = fourcc("OKAY"), FAIL = fourcc("FAIL"), QUIT = fourcc("QUIT");

constexpr size_t maxPathLength = 1024;
// Bounds a DATA message both ways: a longer one from the host is refused, and no longer one is
// sent.
constexpr size_t maxDataLength = 64 * 1024;
constexpr size_t writeChunk = 1024 * 1024;

uint32_t androidUid(uid_t uid) {
    return uid == geteuid() ? android::storageOwnerId : 65534;
}

uint32_t androidGid(gid_t gid) {
    return gid == getegid() ? android::storageGroupId : 65534;
}

// The stat_v2 body shared by STA2, LST2 and DNT2: error, then the fields (zero on error).
void putStatV2(std::string& out, int error, const struct stat& st) {
    putU32(out, uint32_t(error));
    if (error) {
        // These 64 bytes match the fields below: two of 8 bytes, four of 4 and four of 8. The body
        // is thus 68 bytes long with or without an error.
        out.append(64, '\0');
        return;
    }
    putU64(out, st.st_dev);
    putU64(out, st.st_ino);
    putU32(out, st.st_mode);
    putU32(out, uint32_t(st.st_nlink));
    putU32(out, androidUid(st.st_uid));
    putU32(out, androidGid(st.st_gid));
    putU64(out, uint64_t(st.st_size));
    putU64(out, uint64_t(st.st_atim.tv_sec));
    putU64(out, uint64_t(st.st_mtim.tv_sec));
    putU64(out, uint64_t(st.st_ctim.tv_sec));
}

// A phone's daemon reads and writes as the shell's user. The sandbox maps that user to this
// process's own, with no capabilities, so that is what this thread becomes: without the ones that
// pass over a file's mode (the kernel keeps credentials per thread).
void actAsTheShellUser() {
    // The pid 0 means the calling thread. Version 3 splits the capabilities over two 32-bit sets,
    // hence the array and the loop.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (auto& set : data)
        set.effective = 0;
    ::syscall(SYS_capset, &header, data);
}

// The mode a pushed file gets, as a phone's daemon gives it: the owner's rights go to group and others.
mode_t pushedMode(mode_t sent) {
    // Each step copies rights one place down, so the group must be filled before the others: 0640
    // becomes 0660 and then 0666. The mask drops the file type and the set-id bits.
    mode_t mode = sent & 0777;
    mode |= (mode >> 3) & 0070;
    mode |= (mode >> 3) & 0007;
    return mode;
}

// Holds the state that outlasts a single request: unread input, unsent output and the pace of
// transfers. Handlers return false, where they can, to end the session.
class Session {
public:
    Session(Stream& stream, const DeviceContext& device)
        : m_stream(stream)
        , m_device(device) {}

    void run() {
        while (fill(8)) {
            const uint32_t id = wire::getU32(at());
            const uint32_t length = wire::getU32(at() + 4);
            m_pos += 8;
            if (id == QUIT) {
                flushAll();
                return;
            }
            // The length is checked before fill, so a huge value cannot make the session buffer
            // that much input. The 16 extra bytes give room for the comma and mode that follow the
            // path in SEND.
            if (length > maxPathLength + 16 || !fill(length))
                return fail("invalid request");
            // A copy, because a later fill may move or erase the buffer that at() points into.
            const std::string path(at(), length);
            m_pos += length;
            bool goOn = true;
            switch (id) {
            case STAT:
                stat1(path);
                break;
            case STA2:
                stat2(STA2, path, true);
                break;
            case LST2:
                stat2(LST2, path, false);
                break;
            case LIST:
            case LIS2:
                list(id, path);
                break;
            case SEND:
                goOn = send(path);
                break;
            case RECV:
                goOn = recv(path);
                break;
            default:
                return fail("unknown sync request");
            }
            if (!goOn)
                return;
        }
    }

private:
    const char* at() const { return m_in.data() + m_pos; }

    // Makes n bytes of input available, sending what is pending before waiting for more.
    bool fill(size_t n) {
        // The host may be waiting for an answer before it sends more, so pending output has to go
        // first or both sides would wait. Consumed bytes are erased only when more input is
        // needed, and pointers from at() do not survive this call.
        while (m_in.size() - m_pos < n) {
            if (!flushAll())
                return false;
            auto payload = m_stream.receive();
            if (!payload)
                return false;
            if (m_pos > 0) {
                m_in.erase(0, m_pos);
                m_pos = 0;
            }
            m_in += *payload;
        }
        return true;
    }

    bool flushAll() {
        if (m_out.empty())
            return true;
        const bool ok = m_stream.write(m_out);
        m_out.clear();
        return ok;
    }

    // Sends the whole WRTEs that are ready and keeps the rest to fill the next one.
    bool flushFull() {
        // With a maxPayload of 4096 and 10000 bytes pending, 8192 are sent and 1808 stay.
        const size_t whole = m_out.size() / m_stream.maxPayload() * m_stream.maxPayload();
        if (whole == 0)
            return true;
        const bool ok = m_stream.write(std::string_view(m_out).substr(0, whole));
        m_out.erase(0, whole);
        return ok;
    }

    void putFail(const std::string& message) {
        putU32(m_out, FAIL);
        putU32(m_out, uint32_t(message.size()));
        m_out += message;
    }

    void fail(const std::string& message) {
        putFail(message);
        flushAll();
    }

    void stat1(const std::string& path) {
        struct stat st {};
        const auto host = m_device.storage().resolve(path, false);
        // The answer has no error field, so a refused or missing path shows as all zeros. A
        // symlink is described itself, not its target.
        if (!host || ::lstat(host->c_str(), &st) != 0)
            st = {};
        putU32(m_out, STAT);
        putU32(m_out, st.st_mode);
        putU32(m_out, uint32_t(st.st_size));
        putU32(m_out, uint32_t(st.st_mtim.tv_sec));
    }

    void stat2(uint32_t id, const std::string& path, bool follow) {
        struct stat st {};
        // Stands when resolve refuses the path; otherwise the result of the stat call replaces it.
        int error = EACCES;
        if (const auto host = m_device.storage().resolve(path, follow))
            error = (follow ? ::stat(host->c_str(), &st) : ::lstat(host->c_str(), &st)) == 0 ? 0 : errno;
        putU32(m_out, id);
        putStatV2(m_out, error, st);
    }

    void list(uint32_t id, const std::string& path) {
        // The client reads nothing but entries here: a refused folder, like an unreadable one, is empty.
        const auto host = m_device.storage().resolve(path, true);
        if (DIR* dir = host ? ::opendir(host->c_str()) : nullptr) {
            while (const dirent* entry = ::readdir(dir)) {
                struct stat st {};
                // An entry that vanished since readdir returned it is left out. Links are listed
                // as links.
                if (::fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const std::string_view name(entry->d_name);
                if (id == LIST) {
                    putU32(m_out, DENT);
                    putU32(m_out, st.st_mode);
                    putU32(m_out, uint32_t(st.st_size));
                    putU32(m_out, uint32_t(st.st_mtim.tv_sec));
                } else {
                    putU32(m_out, DNT2);
                    putStatV2(m_out, 0, st);
                }
                putU32(m_out, uint32_t(name.size()));
                m_out += name;
                // Sending as the listing grows keeps a large folder from piling up in memory. A
                // failed write still reaches closedir.
                if (!flushFull())
                    break;
            }
            ::closedir(dir);
        }
        putU32(m_out, DONE);
        // DONE is padded to the fixed part of an entry: 16 bytes after the id for DENT, and 68 of
        // stat body plus 4 of name length for DNT2.
        m_out.append(id == LIST ? 16 : 72, '\0');
    }

    // The file's data follows until DONE; on failure it is read and dropped, then FAIL answers.
    bool send(const std::string& request) {
        // The last comma separates the mode, so the path may hold commas itself: "a,b.txt,33188"
        // gives "a,b.txt" and 33188, which is 0100644. Base 0 also accepts octal with a leading
        // zero.
        const auto comma = request.rfind(',');
        const std::string path = request.substr(0, comma);
        const mode_t mode = comma == std::string::npos
                                ? 0644
                                : mode_t(std::strtoul(request.c_str() + comma + 1, nullptr, 0));

        // A message here does not end the request. The host sends its data regardless, and
        // skipping it keeps the next request readable.
        std::string error;
        int fd = -1;
        bool created = false;
        std::string host;
        std::string linkTarget;
        if (auto message = m_device.failure(path)) {
            error = *message;
        } else {
            int code = 0;
            if (auto prepared = m_device.storage().prepareFile(path, code)) {
                host = *prepared;
                // As on a phone, a file or link there goes first, and the new file is made afresh.
                const auto removeFileThere = [&host] {
                    struct stat st {};
                    return ::lstat(host.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
                           ::unlink(host.c_str()) == 0;
                };
                if (S_ISLNK(mode)) {
                    // The link itself is made after DONE, since its target arrives as the file
                    // data. If something stays in the way, symlink reports it then.
                    removeFileThere();
                } else {
                    const mode_t rights = pushedMode(mode);
                    const auto create = [&] {
                        // O_EXCL makes this succeed only for a new file, so a link that is already
                        // there is never written through.
                        return ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, rights);
                    };
                    fd = create();
                    created = fd >= 0;
                    if (fd < 0 && errno == EEXIST) {
                        if (removeFileThere())
                            fd = create();
                        // Taken before the fallback below opens an existing file, so that a failed
                        // transfer does not delete a file it did not create.
                        created = fd >= 0;
                        // Still there: a folder, which then names the error, or a file in a folder
                        // whose entries cannot change.
                        if (fd < 0)
                            fd = ::open(host.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                    }
                    if (fd < 0)
                        error = std::strerror(errno);
                    else
                        ::fchmod(fd, rights); // not narrowed by this process's umask
                }
            } else {
                error = std::strerror(code);
            }
        }

        std::string pending;
        // At most one DATA message is added to less than writeChunk bytes, so this capacity is
        // enough without reallocating.
        pending.reserve(writeChunk + maxDataLength);
        const auto writePending = [&] {
            // Without a descriptor there is nothing to write and that counts as success, which
            // suits links and requests that have already failed.
            const bool ok = fd < 0 || pending.empty() ||
                            moveAll([fd](const char* from, size_t n) { return ::write(fd, from, n); },
                                    pending.data(), pending.size());
            pending.clear();
            return ok;
        };
        bool done = false;
        uint32_t mtime = 0;
        while (!done) {
            if (!fill(8))
                break;
            const uint32_t id = wire::getU32(at());
            const uint32_t length = wire::getU32(at() + 4);
            m_pos += 8;
            if (id == DONE) {
                // In DONE the length field carries the modification time, so it must be handled
                // before the length check below, which would refuse it.
                mtime = length;
                done = true;
            } else if (id != DATA || length > maxDataLength) {
                // After a malformed message the start of the next one is unknown. Leaving the loop
                // with done unset ends the session.
                fail("invalid data message");
                break;
            } else if (!fill(length)) {
                break;
            } else {
                // Once an error is set, data is still consumed but no longer kept.
                if (fd >= 0 && error.empty())
                    pending.append(at(), length);
                if (S_ISLNK(mode))
                    linkTarget.append(at(), length);
                m_pos += length;
                const int64_t rate = m_device.throttle();
                // Whole megabytes at a time, but a throttled copy shows its progress on the phone.
                if ((pending.size() >= writeChunk || rate > 0) && !writePending())
                    error = std::strerror(errno);
                // The wait comes after the data was stored, and fails when the stream closes
                // meanwhile.
                if (!m_throttle.pace(m_stream, rate, length))
                    break;
            }
        }

        // Writes the last part, shorter than writeChunk, while the descriptor is still open.
        if (done && error.empty() && !writePending())
            error = std::strerror(errno);
        // Data the storage keeps back reaches the disk on close, and can fail there.
        if (fd >= 0 && ::close(fd) != 0 && done && error.empty())
            error = std::strerror(errno);
        // A failed symlink has its own message but is an orderly answer, so the session goes on.
        if (done && error.empty() && S_ISLNK(mode) && ::symlink(linkTarget.c_str(), host.c_str()) != 0) {
            fail(std::string("symlink failed: ") + std::strerror(errno));
            return true;
        }
        if (done && error.empty()) {
            // The times are set after the last write and the close, as writing would change them
            // again. For a link they apply to the link itself.
            const timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
            ::utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW);
            // The answer waits in m_out until fill next needs input.
            putU32(m_out, OKAY);
            putU32(m_out, 0);
            return true;
        }
        // Like a phone, leave no half-written file behind.
        if (created)
            ::unlink(host.c_str());
        // The stream ended or the data was malformed, so no further answer is due and the session
        // stops.
        if (!done)
            return false;
        fail("couldn't create file: " + error);
        return true;
    }

    bool recv(const std::string& path) {
        int fd = -1;
        std::string error;
        if (auto message = m_device.failure(path)) {
            error = *message;
        } else if (const auto host = m_device.storage().resolve(path, true)) {
            // A folder can be opened for reading too, so only fstat tells it apart from a file.
            fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0)
                error = std::strerror(errno);
            else if (S_ISDIR(st.st_mode))
                error = std::strerror(EISDIR);
        } else {
            error = std::strerror(EACCES);
        }
        if (!error.empty()) {
            if (fd >= 0)
                ::close(fd);
            fail("open failed: " + error);
            return true;
        }

        bool ok = true;
        for (;;) {
            // Asked anew for each frame, so a change of rate takes effect during the copy. A rate
            // of 1000000 gives frames of 62500 bytes; rates below 8192 end at 512, and high ones
            // at 65536.
            const int64_t rate = m_device.throttle();
            // Throttled data goes out in small frames so that progress moves smoothly.
            const size_t frame =
                rate > 0 ? std::clamp(size_t(rate / 16), size_t(512), maxDataLength) : maxDataLength;
            // The file is read straight into the output buffer, behind 8 bytes kept free for the
            // header, which can be filled in only once the length is known.
            const size_t header = m_out.size();
            m_out.resize(header + 8 + frame);
            const ssize_t n = ::read(fd, m_out.data() + header + 8, frame);
            if (n <= 0) {
                // Takes back the reserved frame, so that DONE or FAIL follows directly after the
                // last complete one.
                m_out.resize(header);
                if (n < 0) {
                    putFail(std::string("read failed: ") + std::strerror(errno));
                    ::close(fd);
                    return true;
                }
                break;
            }
            // A short read shrinks the frame to what came.
            m_out.resize(header + 8 + size_t(n));
            std::string head;
            putU32(head, DATA);
            putU32(head, uint32_t(n));
            m_out.replace(header, 8, head);
            // Pacing comes before the frame is sent. A throttled frame leaves at once, while
            // unthrottled ones gather into whole WRTEs.
            if (!m_throttle.pace(m_stream, rate, size_t(n)) || !(rate > 0 ? flushAll() : flushFull())) {
                ok = false;
                break;
            }
        }
        ::close(fd);
        if (!ok)
            return false;
        // DONE leaves with the last DATA: a WRTE of its own would cost the host a round trip.
        putU32(m_out, DONE);
        putU32(m_out, 0);
        return true;
    }

    Stream& m_stream;
    const DeviceContext& m_device;
    // Kept for the whole session, so successive transfers at an unchanged rate share one count.
    Throttle m_throttle;
    std::string m_in;
    // The first unread byte of m_in; it never passes the end, since handlers call fill before they
    // advance it.
    size_t m_pos = 0;
    std::string m_out;
};

} // namespace

void runSync(Stream& stream, const DeviceContext& device) {
    // Must come before the session touches a file. It is not undone, so the calling thread stays
    // without these capabilities afterwards.
    actAsTheShellUser();
    Session(stream, device).run();
}

} // namespace phonesim
