/*
 * Serves a folder through FUSE so that a name is found in any mix of upper and lower case while
 * its stored spelling is kept. The kernel's requests reach the op functions, which turn an inode
 * number into a Node and work on the entry through the Node's descriptor. lookup() creates Nodes
 * and counts the kernel's references to them; forget() gives these back. Operations that add,
 * remove or rename entries hold the names lock from storedName() through the system call to the
 * index update, so two spellings of one name cannot both be created through the mount.
 */
#include "CaseFoldingFs.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace phonesim {

// One entry of the folder that the kernel knows about. Its address serves as the inode number
// handed to the kernel, so a Node must neither move nor go while lookups are outstanding.
struct CaseFoldingFs::Node {
    int fd = -1; // O_PATH, the entry itself even when it is a link
    // Lets forget() find the map slot again from the Node alone.
    DevIno key{};
    uint64_t lookups = 0; // guarded by m_nodesMutex
    // Folders only, guarded by m_names: every folded name there and its stored spelling, as of the
    // folder's modification time `stamp` (a change made beside us shows as a newer time).
    bool indexed = false;
    timespec stamp{};
    std::unordered_map<std::string, std::string> names;

    ~Node() {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Names are not cached in the kernel: one entry answers to many spellings, and a cached name
// could outlive a removal made through another. Attributes belong to the entry, whatever its
// name, and may be kept a while: otherwise every write would first ask for them.
constexpr double nameTimeout = 0.0;
constexpr double attributeTimeout = 1.0;

// The session's user data must be the CaseFoldingFs itself; opInit receives the same pointer.
CaseFoldingFs& fs(fuse_req_t req) {
    return *static_cast<CaseFoldingFs*>(fuse_req_userdata(req));
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// An O_PATH descriptor cannot be read, written or chmod'ed. Going through this link reaches the
// same entry with ordinary calls, even after it was renamed.
std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// How a file is opened in the folder for a caller's flags. With the write-back cache the kernel
// reads around partial pages of a file opened for writing, and keeps the end of the file itself.
int openFlags(fuse_req_t req, int flags) {
    if (fs(req).writebackCache) {
        if ((flags & O_ACCMODE) == O_WRONLY)
            flags = (flags & ~O_ACCMODE) | O_RDWR;
        // The kernel sends the offset of each write itself; on Linux a descriptor with O_APPEND
        // would ignore it and write at the end.
        flags &= ~O_APPEND;
    }
    // procPath() names a link, which O_NOFOLLOW would refuse to open.
    return (flags & ~O_NOFOLLOW) | O_CLOEXEC;
}

// Answers with an entry or an error. Must be called without the names lock, since lookup() may
// take it.
void replyEntry(fuse_req_t req, CaseFoldingFs::Node& parent, const char* name) {
    fuse_entry_param entry{};
    if (const int error = fs(req).lookup(parent, name, entry))
        fuse_reply_err(req, error);
    else
        fuse_reply_entry(req, &entry);
}

// The state of one open folder between readdir requests, owned through fi->fh from opOpendir to
// opReleasedir.
struct OpenFolder {
    DIR* dir = nullptr;
    dirent* entry = nullptr; // read but not yet sent
    // Where the next request is expected to continue: the d_off of the last entry sent.
    off_t offset = 0;
};

} // namespace

CaseFoldingFs::CaseFoldingFs(const std::string& folder)
    : m_root(std::make_unique<Node>()) {
    // O_PATH is enough, as the folder only serves as the starting point of the *at calls.
    m_root->fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_root->fd < 0)
        throw std::runtime_error("cannot open the storage folder " + folder);
}

// Defined here, where Node is complete, as the unique_ptrs to it require.
CaseFoldingFs::~CaseFoldingFs() = default;

// The key under which spellings meet: "IMG.JPG" and "img.jpg" both give "img.jpg". Names that are
// not valid UTF-8 have no key and match only byte for byte. Accents are not normalised, so
// composed and decomposed forms stay different names.
std::optional<std::string> CaseFoldingFs::folded(std::string_view name) {
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion to QString runs the decoder, so hasError() tells something only after it.
    // Stateless makes a sequence cut off at the end count as an error too.
    const QString text = decode(QByteArrayView(name.data(), qsizetype(name.size())));
    if (decode.hasError())
        return std::nullopt;
    return text.toCaseFolded().toStdString();
}

// The number is valid only while the kernel holds a lookup on it. The root has a fixed id, is not
// counted and lives outside m_nodes.
CaseFoldingFs::Node& CaseFoldingFs::node(fuse_ino_t ino) {
    if (ino == FUSE_ROOT_ID)
        return *m_root;
    return *reinterpret_cast<Node*>(uintptr_t(ino));
}

// Finds an entry under any spelling, fills `entry` and adds one lookup to its Node; returns 0 or
// an errno value. With "A.txt" stored, "a.TXT" fails the first open, the index supplies "A.txt"
// and the second open succeeds.
int CaseFoldingFs::lookup(Node& parent, const char* name, fuse_entry_param& entry) {
    int fd = ::openat(parent.fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // The exact spelling is tried without the lock, so the folder's index is needed only on a
    // miss.
    if (fd < 0 && errno == ENOENT) {
        std::optional<std::string> stored;
        {
            std::lock_guard lock(m_names);
            stored = storedName(parent, name);
        }
        fd = stored ? ::openat(parent.fd, stored->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
        // storedName() may have left another errno behind; where a spelling was found, the error
        // of the second open stands.
        if (!stored)
            errno = ENOENT;
    }
    if (fd < 0)
        return errno;
    struct stat st {};
    // The empty path asks about the descriptor itself, so these attributes belong to the entry
    // just opened, whatever happens to its name meanwhile.
    if (::fstatat(fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }

    // The Node's open descriptor pins the inode, so its number cannot pass to another file while
    // the key is in the map.
    const DevIno key{st.st_dev, st.st_ino};
    Node* found = nullptr;
    {
        std::lock_guard lock(m_nodesMutex);
        auto& slot = m_nodes[key];
        if (!slot) {
            slot = std::make_unique<Node>();
            // A new Node takes the descriptor over and leaves -1. For a known entry the fresh
            // descriptor is surplus and is closed below.
            slot->fd = std::exchange(fd, -1);
            slot->key = key;
        }
        // Counted under the same lock as the search, so forget() cannot drop the Node in between.
        ++slot->lookups;
        found = slot.get();
    }
    if (fd >= 0)
        ::close(fd);
    entry = {};
    entry.ino = fuse_ino_t(reinterpret_cast<uintptr_t>(found));
    entry.attr = st;
    entry.attr_timeout = attributeTimeout;
    entry.entry_timeout = nameTimeout;
    return 0;
}

// Gives back `count` lookups and destroys the Node with the last one. The root is never dropped.
void CaseFoldingFs::forget(fuse_ino_t ino, uint64_t count) {
    if (ino == FUSE_ROOT_ID)
        return;
    Node& n = node(ino);
    // Declared before the lock and so destroyed after its release: the descriptor is closed
    // without holding up other requests.
    std::unique_ptr<Node> gone;
    std::lock_guard lock(m_nodesMutex);
    // Clamped, because an unsigned count going below zero would wrap and keep the Node for good.
    n.lookups -= std::min(count, n.lookups);
    if (n.lookups == 0) {
        const auto it = m_nodes.find(n.key);
        gone = std::move(it->second);
        m_nodes.erase(it);
    }
}

// The spelling under which `name` is stored in the folder, or none. The caller holds the names
// lock, as the index may be rebuilt here. An exact match wins over the index, which matters where
// two spellings exist side by side.
std::optional<std::string> CaseFoldingFs::storedName(Node& parent, const char* name) {
    struct stat st {};
    if (::fstatat(parent.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return std::string(name);
    const auto key = folded(name);
    // `st` now describes the folder, whose modification time decides whether the index still
    // holds.
    if (!key || ::fstat(parent.fd, &st) != 0)
        return std::nullopt;
    if (!parent.indexed || !sameTime(st.st_mtim, parent.stamp)) {
        // Emptied and marked unread first, so that a failed open leaves no index that passes for
        // current.
        parent.names.clear();
        parent.indexed = false;
        // A second descriptor is needed because an O_PATH one cannot list the folder.
        const int fd = ::openat(parent.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            // fdopendir() owns the descriptor only when it succeeds.
            if (fd >= 0)
                ::close(fd);
            return std::nullopt;
        }
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view entryName(e->d_name);
            if (entryName == "." || entryName == "..")
                continue;
            // Where the folder was filled from outside with two spellings, the first one read wins.
            if (auto entryKey = folded(entryName))
                parent.names.emplace(std::move(*entryKey), entryName);
        }
        ::closedir(dir);
        parent.indexed = true;
        // The time taken before reading: a change made during the reading carries a later time and
        // causes another reading at the next miss.
        parent.stamp = st.st_mtim;
    }
    const auto it = parent.names.find(*key);
    if (it == parent.names.end())
        return std::nullopt;
    // Taken away from outside since the folder was read.
    if (::fstatat(parent.fd, it->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        parent.names.erase(it);
        return std::nullopt;
    }
    return it->second;
}

// Call after the entry exists, with the names lock held. Updating the index and its stamp together
// spares a full reading of the folder for each file created in it.
void CaseFoldingFs::nameAdded(Node& parent, const std::string& name) {
    // A folder not yet read is picked up whole when its index is first needed.
    if (!parent.indexed)
        return;
    if (auto key = folded(name))
        parent.names.insert_or_assign(std::move(*key), name);
    struct stat st {};
    if (::fstat(parent.fd, &st) == 0)
        parent.stamp = st.st_mtim;
    else
        parent.indexed = false;
}

// The counterpart for an entry already removed, under the same lock.
void CaseFoldingFs::nameRemoved(Node& parent, const std::string& name) {
    if (!parent.indexed)
        return;
    if (const auto key = folded(name)) {
        const auto it = parent.names.find(*key);
        // Only the spelling that went is erased: where "A" and "a" both came from outside and the
        // index holds "A", removing "a" leaves it in place.
        if (it != parent.names.end() && it->second == name)
            parent.names.erase(it);
    }
    struct stat st {};
    if (::fstat(parent.fd, &st) == 0)
        parent.stamp = st.st_mtim;
    else
        parent.indexed = false;
}

namespace {

void opInit(void* self, fuse_conn_info* conn) {
    // Writes gather in the kernel's page cache and reach the folder in large requests, at the
    // latest when the file is closed: copies run at the speed of the phone's link, not of a round
    // trip for each write.
    for (const unsigned cap :
         {FUSE_CAP_SPLICE_READ, FUSE_CAP_SPLICE_WRITE, FUSE_CAP_SPLICE_MOVE, FUSE_CAP_WRITEBACK_CACHE})
        if (conn->capable & cap)
            conn->want |= cap;
    // Cached pages are dropped when a file is opened; checking its times before every read as
    // well would cost a round trip per read.
    conn->want &= ~unsigned(FUSE_CAP_AUTO_INVAL_DATA);
    // Requests of up to 1 MiB, for writing and for reading ahead.
    conn->max_write = 1 << 20;
    conn->max_readahead = 1 << 20;
    // Recorded once the capabilities are settled, because openFlags() depends on it for each file
    // opened later.
    static_cast<CaseFoldingFs*>(self)->writebackCache = conn->want & FUSE_CAP_WRITEBACK_CACHE;
}

void opLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    replyEntry(req, fs(req).node(parent), name);
}

void opForget(fuse_req_t req, fuse_ino_t ino, uint64_t count) {
    fs(req).forget(ino, count);
    // A forget has no answer, but the request must still be released.
    fuse_reply_none(req);
}

void opForgetMulti(fuse_req_t req, size_t count, fuse_forget_data* forgets) {
    // Each item carries its own count; the batch is completed once.
    for (size_t i = 0; i < count; ++i)
        fs(req).forget(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
}

void opGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    struct stat st {};
    if (::fstatat(fs(req).node(ino).fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
        return void(fuse_reply_err(req, errno));
    fuse_reply_attr(req, &st, attributeTimeout);
}

// Applies the changes selected by `valid` one after the other. The first failure ends the request,
// and changes made before it remain. An open handle is used where there is one, otherwise the
// /proc path.
void opSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int valid, fuse_file_info* fi) {
    const int fd = fs(req).node(ino).fd;
    const std::string path = procPath(fd);
    // Reads errno when called, so it must directly follow the failed call.
    const auto fail = [req] { fuse_reply_err(req, errno); };
    if (valid & FUSE_SET_ATTR_MODE) {
        if ((fi ? ::fchmod(int(fi->fh), attr->st_mode) : ::chmod(path.c_str(), attr->st_mode)) != 0)
            return fail();
    }
    if (valid & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)) {
        // An id of -1 tells the kernel to leave that owner or group as it is.
        const uid_t uid = (valid & FUSE_SET_ATTR_UID) ? attr->st_uid : uid_t(-1);
        const gid_t gid = (valid & FUSE_SET_ATTR_GID) ? attr->st_gid : gid_t(-1);
        if (::fchownat(fd, "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
            return fail();
    }
    if (valid & FUSE_SET_ATTR_SIZE) {
        if ((fi ? ::ftruncate(int(fi->fh), attr->st_size) : ::truncate(path.c_str(), attr->st_size)) != 0)
            return fail();
    }
    // Times come after the size, since truncating would overwrite a modification time set earlier.
    if (valid & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME)) {
        timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        // The NOW bit is tested first, so it wins when both bits are set; a time not selected
        // stays UTIME_OMIT.
        if (valid & FUSE_SET_ATTR_ATIME_NOW)
            times[0].tv_nsec = UTIME_NOW;
        else if (valid & FUSE_SET_ATTR_ATIME)
            times[0] = attr->st_atim;
        if (valid & FUSE_SET_ATTR_MTIME_NOW)
            times[1].tv_nsec = UTIME_NOW;
        else if (valid & FUSE_SET_ATTR_MTIME)
            times[1] = attr->st_mtim;
        if ((fi ? ::futimens(int(fi->fh), times) : ::utimensat(AT_FDCWD, path.c_str(), times, 0)) != 0)
            return fail();
    }
    // The reply carries the attributes read after all changes, which the kernel then caches.
    opGetattr(req, ino, fi);
}

void opReadlink(fuse_req_t req, fuse_ino_t ino) {
    char target[PATH_MAX + 1];
    const ssize_t n = ::readlinkat(fs(req).node(ino).fd, "", target, sizeof target);
    if (n < 0)
        return void(fuse_reply_err(req, errno));
    // A full buffer means the target may have been cut off. Any shorter result leaves room for the
    // terminator.
    if (size_t(n) == sizeof target)
        return void(fuse_reply_err(req, ENAMETOOLONG));
    target[n] = '\0';
    fuse_reply_readlink(req, target);
}

void opMkdir(fuse_req_t req, fuse_ino_t parentIno, const char* name, mode_t mode) {
    auto& self = fs(req);
    auto& parent = self.node(parentIno);
    {
        std::lock_guard lock(self.namesMutex());
        // Any spelling counts: with "DCIM" there, making "dcim" fails with EEXIST.
        if (self.storedName(parent, name))
            return void(fuse_reply_err(req, EEXIST));
        if (::mkdirat(parent.fd, name, mode) != 0)
            return void(fuse_reply_err(req, errno));
        self.nameAdded(parent, name);
    }
    // Outside the block, because the names lock has to be free for lookup().
    replyEntry(req, parent, name);
}

void opCreate(fuse_req_t req, fuse_ino_t parentIno, const char* name, mode_t mode, fuse_file_info* fi) {
    auto& self = fs(req);
    auto& parent = self.node(parentIno);
    int fd = -1;
    {
        std::lock_guard lock(self.namesMutex());
        // The kernel looked the name up first; another spelling can only have come in since.
        if (self.storedName(parent, name))
            return void(fuse_reply_err(req, EEXIST));
        // O_EXCL also refuses a file that appeared from outside after the check.
        fd = ::openat(parent.fd, name, openFlags(req, fi->flags) | O_CREAT | O_EXCL, mode);
        if (fd < 0)
            return void(fuse_reply_err(req, errno));
        self.nameAdded(parent, name);
    }
    fuse_entry_param entry{};
    // The kernel needs a counted Node besides the open file. If that fails no handle is handed
    // out, so the descriptor is closed here.
    if (const int error = self.lookup(parent, name, entry)) {
        ::close(fd);
        return void(fuse_reply_err(req, error));
    }
    fi->fh = uint64_t(fd);
    fuse_reply_create(req, &entry, fi);
}

// Shared by unlink and rmdir; `flags` chooses between them. The entry is removed under its stored
// spelling, whichever one was asked for.
void removeEntry(fuse_req_t req, fuse_ino_t parentIno, const char* name, int flags) {
    auto& self = fs(req);
    auto& parent = self.node(parentIno);
    std::lock_guard lock(self.namesMutex());
    const auto stored = self.storedName(parent, name);
    if (!stored)
        return void(fuse_reply_err(req, ENOENT));
    if (::unlinkat(parent.fd, stored->c_str(), flags) != 0)
        return void(fuse_reply_err(req, errno));
    self.nameRemoved(parent, *stored);
    fuse_reply_err(req, 0);
}

void opUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    removeEntry(req, parent, name, 0);
}

void opRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
    removeEntry(req, parent, name, AT_REMOVEDIR);
}

void opRename(fuse_req_t req, fuse_ino_t fromIno, const char* name, fuse_ino_t toIno, const char* newName,
              unsigned int flags) {
    auto& self = fs(req);
    auto& from = self.node(fromIno);
    auto& to = self.node(toIno);
    // One lock covers both folders, so there is no order of locking to keep between them.
    std::lock_guard lock(self.namesMutex());
    const auto source = self.storedName(from, name);
    if (!source)
        return void(fuse_reply_err(req, ENOENT));
    // Onto another entry: it keeps its spelling. Onto the entry itself: only the spelling changes.
    std::string target = self.storedName(to, newName).value_or(newName);
    // Renaming "photo.jpg" to "Photo.jpg" finds "photo.jpg" as its own target, so the new spelling
    // is put back. Renaming "a.txt" to "B.TXT" beside "b.txt" keeps "b.txt" as the target and
    // replaces it.
    if (&from == &to && target == *source)
        target = newName;
    // As the target is already resolved, RENAME_NOREPLACE also refuses a name that exists in
    // another spelling.
    if (::renameat2(from.fd, source->c_str(), to.fd, target.c_str(), flags) != 0)
        return void(fuse_reply_err(req, errno));
    // After an exchange both names still exist, so the source is refreshed instead of removed.
    if (flags & RENAME_EXCHANGE)
        self.nameAdded(from, *source);
    else
        self.nameRemoved(from, *source);
    self.nameAdded(to, target);
    fuse_reply_err(req, 0);
}

// Shared storage holds files and folders only.
void opSymlink(fuse_req_t req, const char*, fuse_ino_t, const char*) {
    fuse_reply_err(req, EPERM);
}

void opLink(fuse_req_t req, fuse_ino_t, fuse_ino_t, const char*) {
    fuse_reply_err(req, EPERM);
}

void opOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    // Opens the entry anew through /proc, giving each handle its own access mode.
    const int fd = ::open(procPath(fs(req).node(ino).fd).c_str(), openFlags(req, fi->flags));
    if (fd < 0)
        return void(fuse_reply_err(req, errno));
    fi->fh = uint64_t(fd);
    fuse_reply_open(req, fi);
}

// Passes the descriptor and the offset to the library instead of reading here, so the data can be
// spliced. FD_SEEK reads at `pos`, so requests on one handle do not disturb each other's position.
void opRead(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    fuse_bufvec data = FUSE_BUFVEC_INIT(size);
    data.buf[0].flags = fuse_buf_flags(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
    data.buf[0].fd = int(fi->fh);
    data.buf[0].pos = offset;
    fuse_reply_data(req, &data, FUSE_BUF_SPLICE_MOVE);
}

void opWriteBuf(fuse_req_t req, fuse_ino_t, fuse_bufvec* in, off_t offset, fuse_file_info* fi) {
    fuse_bufvec out = FUSE_BUFVEC_INIT(fuse_buf_size(in));
    out.buf[0].flags = fuse_buf_flags(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
    out.buf[0].fd = int(fi->fh);
    out.buf[0].pos = offset;
    const ssize_t n = fuse_buf_copy(&out, in, fuse_buf_copy_flags(0));
    // fuse_buf_copy() reports failure as a negative errno value; otherwise the count may be
    // smaller than asked.
    if (n < 0)
        fuse_reply_err(req, int(-n));
    else
        fuse_reply_write(req, size_t(n));
}

void opFlush(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    // Runs for each close of the file by a caller. Closing a duplicate brings out errors the
    // folder's file system reports on close, while the handle stays open until opRelease.
    fuse_reply_err(req, ::close(::dup(int(fi->fh))) == 0 ? 0 : errno);
}

void opRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    ::close(int(fi->fh));
    fuse_reply_err(req, 0);
}

void opFsync(fuse_req_t req, fuse_ino_t, int dataOnly, fuse_file_info* fi) {
    const int fd = int(fi->fh);
    fuse_reply_err(req, (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : errno);
}

void opFallocate(fuse_req_t req, fuse_ino_t, int mode, off_t offset, off_t length, fuse_file_info* fi) {
    fuse_reply_err(req, ::fallocate(int(fi->fh), mode, offset, length) == 0 ? 0 : errno);
}

void opOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    const int fd = ::openat(fs(req).node(ino).fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        // Saved before close(), which could change it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return void(fuse_reply_err(req, error));
    }
    fi->fh = uint64_t(reinterpret_cast<uintptr_t>(new OpenFolder{dir}));
    fuse_reply_open(req, fi);
}

// Fills one reply with as many entries as fit. An entry that does not fit stays in `folder.entry`
// and opens the next reply.
void opReaddir(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    auto& folder = *reinterpret_cast<OpenFolder*>(uintptr_t(fi->fh));
    // A different offset means the caller moved, for instance back to the start, so the entry held
    // back no longer applies.
    if (offset != folder.offset) {
        ::seekdir(folder.dir, offset);
        folder.entry = nullptr;
        folder.offset = offset;
    }
    std::string buffer(size, '\0');
    size_t used = 0;
    for (;;) {
        if (!folder.entry) {
            // readdir() returns null at the end and on error alike; only errno tells them apart.
            errno = 0;
            folder.entry = ::readdir(folder.dir);
            if (!folder.entry) {
                // Entries already gathered are sent first. An empty reply tells the kernel that
                // the folder has ended.
                if (errno != 0 && used == 0)
                    return void(fuse_reply_err(req, errno));
                break;
            }
        }
        struct stat st {};
        st.st_ino = folder.entry->d_ino;
        // The type codes are the file type bits of the mode moved down by 12: DT_DIR is 4, and 4
        // << 12 is S_IFDIR.
        st.st_mode = mode_t(folder.entry->d_type) << 12;
        const size_t needed = fuse_add_direntry(req, buffer.data() + used, size - used, folder.entry->d_name,
                                                &st, folder.entry->d_off);
        // The library returns the size an entry needs even when it does not fit, and then writes
        // nothing.
        if (needed > size - used)
            break;
        used += needed;
        folder.offset = folder.entry->d_off;
        folder.entry = nullptr;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void opReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    auto* folder = reinterpret_cast<OpenFolder*>(uintptr_t(fi->fh));
    ::closedir(folder->dir);
    delete folder;
    fuse_reply_err(req, 0);
}

void opStatfs(fuse_req_t req, fuse_ino_t ino) {
    struct statvfs st {};
    if (::fstatvfs(fs(req).node(ino).fd, &st) != 0)
        return void(fuse_reply_err(req, errno));
    fuse_reply_statfs(req, &st);
}

} // namespace

// Built once at the first call and shared by later ones. Fields left null are operations this file
// system does not offer; writing goes through write_buf alone.
const fuse_lowlevel_ops& CaseFoldingFs::operations() {
    static const fuse_lowlevel_ops ops = [] {
        fuse_lowlevel_ops o{};
        o.init = opInit;
        o.lookup = opLookup;
        o.forget = opForget;
        o.forget_multi = opForgetMulti;
        o.getattr = opGetattr;
        o.setattr = opSetattr;
        o.readlink = opReadlink;
        o.mkdir = opMkdir;
        o.create = opCreate;
        o.unlink = opUnlink;
        o.rmdir = opRmdir;
        o.rename = opRename;
        o.symlink = opSymlink;
        o.link = opLink;
        o.open = opOpen;
        o.read = opRead;
        o.write_buf = opWriteBuf;
        o.flush = opFlush;
        o.release = opRelease;
        o.fsync = opFsync;
        o.fallocate = opFallocate;
        o.opendir = opOpendir;
        o.readdir = opReaddir;
        o.releasedir = opReleasedir;
        o.statfs = opStatfs;
        return o;
    }();
    return ops;
}

} // namespace phonesim
