/*
 * Turns device paths into host paths under the storage folder, and refuses those that lead out of
 * it. components() strips the alias and splits the rest into names, split() resolves the longest
 * part that exists and checks where it ends up, and resolve() and prepareFile() put the host path
 * together from the two halves. Links are followed before the check, so the place reached decides
 * and not the spelling. A refusal is an empty optional throughout.
 */
#include "StorageRoot.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace phonesim {

namespace {

// The spellings under which the sandbox shows the same storage folder.
constexpr std::string_view aliases[] = {"/sdcard", "/storage/emulated/0", "/storage/self/primary"};

// The names in a path; repeated slashes and "." are dropped.
std::vector<std::string> pathParts(std::string_view path) {
    // "/a//./b/" gives "a" and "b"; ".." is kept, as its meaning depends on links that only a
    // lookup can see.
    std::vector<std::string> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// realpath(3), but each name is looked up once, from the folder reached before it. realpath
// looks every prefix up from the top again, and on the case-folding storage, which lets the
// kernel cache no names, each of those lookups is a round trip to its server.
std::optional<std::string> realPath(const std::string& path) {
    std::string absolute = path;
    if (!path.starts_with('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here))
            return std::nullopt;
        absolute = std::string(here) + '/' + path;
    }
    // The open folders form a stack beside `names`, with "/" as the one extra entry at the bottom.
    // The destructor closes them on every way out, including the early returns.
    struct Folders {
        std::vector<int> fds; // "/" first, then every folder reached
        ~Folders() {
            for (int fd : fds)
                ::close(fd);
        }
        void back(size_t count) {
            for (; count > 0 && fds.size() > 1; --count) {
                ::close(fds.back());
                fds.pop_back();
            }
        }
    } folders;
    folders.fds.push_back(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folders.fds.front() < 0)
        return std::nullopt;
    std::vector<std::string> names; // one for each folder after "/", and the last entry
    const auto parts = pathParts(absolute);
    std::deque<std::string> todo(parts.begin(), parts.end());
    int links = 0;
    while (!todo.empty()) {
        std::string name = std::move(todo.front());
        todo.pop_front();
        // Links before this point have been replaced by their targets, so the entry below on the
        // stack is the true parent. At "/" there is nothing to drop, and the path stays there.
        if (name == "..") {
            if (!names.empty()) {
                folders.back(1);
                names.pop_back();
            }
            continue;
        }
        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so fstat() can tell what
        // it is and readlinkat() can read it through the same descriptor.
        const int fd = ::openat(folders.fds.back(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            folders.fds.push_back(fd);
            names.push_back(std::move(name));
            // Only a folder goes on, even to "." or "..".
            if (!S_ISDIR(st.st_mode) && !todo.empty())
                return std::nullopt;
            continue;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlinkat(fd, "", target, sizeof target);
        ::close(fd);
        // A target that fills the buffer may have been truncated, and the limit of 40 links ends
        // loops.
        if (n <= 0 || size_t(n) == sizeof target || ++links > 40)
            return std::nullopt;
        const std::string_view link(target, size_t(n));
        // An absolute target starts over from "/", so every folder above it is closed.
        if (link.starts_with('/')) {
            folders.back(names.size());
            names.clear();
        }
        const auto linkParts = pathParts(link);
        // The target's names go in front of those still to do. For /a/l/c with l pointing to ../b,
        // the list becomes "..", "b", "c" with /a reached, and the result is /b/c.
        todo.insert(todo.begin(), linkParts.begin(), linkParts.end());
    }
    std::string result;
    for (const auto& name : names)
        result += '/' + name;
    return result.empty() ? std::string("/") : result;
}

// Appends the names from `from` up to but not including `to`: "/sdcard" with {a, b}, 0 and 1 gives
// "/sdcard/a".
std::string joined(std::string base, const std::vector<std::string>& parts, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        base += '/' + parts[i];
    return base;
}

} // namespace

StorageRoot::StorageRoot(const std::string& hostFolder) {
    const auto real = realPath(hostFolder);
    if (!real)
        throw std::runtime_error("storage folder does not exist: " + hostFolder);
    // Kept in resolved form, because contains() compares it as text with other results of
    // realPath().
    m_root = *real;
}

std::optional<std::vector<std::string>> StorageRoot::components(std::string_view devicePath) {
    std::string_view rest;
    bool matched = false;
    for (auto alias : aliases) {
        // An alias has to end at a name's end: "/sdcard/a" matches, "/sdcardx" does not.
        if (devicePath.starts_with(alias) &&
            (devicePath.size() == alias.size() || devicePath[alias.size()] == '/')) {
            rest = devicePath.substr(alias.size());
            matched = true;
            break;
        }
    }
    if (!matched)
        return std::nullopt;
    return pathParts(rest);
}

// Rewrites the alias and tidies slashes without touching the disk: "/storage/emulated/0/a//b"
// becomes "/sdcard/a/b". Any ".." stays and links are not followed.
std::optional<std::string> StorageRoot::canonicalDevicePath(std::string_view devicePath) {
    const auto parts = components(devicePath);
    if (!parts)
        return std::nullopt;
    return joined("/sdcard", *parts, 0, parts->size());
}

bool StorageRoot::contains(const std::string& realPath) const {
    return realPath == m_root || (realPath.starts_with(m_root) && realPath[m_root.size()] == '/');
}

// Tries ever shorter prefixes, down to the root alone. With parts a, b, c and only a on disk,
// three and two names fail, then one gives the real path of a as `existing` and {b, c} as
// `missing`.
std::optional<StorageRoot::Split> StorageRoot::split(const std::vector<std::string>& parts) const {
    // The longest prefix that exists is resolved by the kernel; the rest must be plain names.
    for (size_t k = parts.size() + 1; k-- > 0;) {
        const auto real = realPath(joined(m_root, parts, 0, k));
        if (!real)
            continue;
        // The longest existing prefix decides: a path that leaves the root through a link or ".."
        // is refused here, not tried again shorter.
        if (!contains(*real))
            return std::nullopt;
        Split result{*real, {parts.begin() + long(k), parts.end()}};
        // A ".." behind a name that does not exist has no real folder to go up from.
        for (const auto& name : result.missing)
            if (name == "..")
                return std::nullopt;
        // There but not resolved: a link that leads nowhere, or to a place this host lacks.
        struct stat st {};
        if (!result.missing.empty() && ::lstat((*real + '/' + result.missing.front()).c_str(), &st) == 0)
            return std::nullopt;
        return result;
    }
    return std::nullopt;
}

std::optional<std::string> StorageRoot::resolve(std::string_view devicePath, bool followLast) const {
    auto parts = components(devicePath);
    if (!parts)
        return std::nullopt;
    std::string last;
    // Without followLast the last name is set aside and appended unresolved, so a link there is
    // named itself and not its target. A final ".." names a folder further up, so it has to be
    // resolved with the rest.
    if (!followLast && !parts->empty() && parts->back() != "..") {
        last = parts->back();
        parts->pop_back();
    }
    const auto where = split(*parts);
    if (!where)
        return std::nullopt;
    auto path = joined(where->existing, where->missing, 0, where->missing.size());
    if (!last.empty())
        path += '/' + last;
    return path;
}

// Creates the missing folders above the file but not the file itself. `error` has meaning only
// when nothing is returned: EACCES for refused paths, the errno of a failed mkdir, or ENOTDIR when
// something unsuitable stands where a folder is needed.
std::optional<std::string> StorageRoot::prepareFile(std::string_view devicePath, int& error) const {
    error = EACCES;
    const auto parts = components(devicePath);
    if (!parts)
        return std::nullopt;
    const auto where = split(*parts);
    if (!where)
        return std::nullopt;
    // Nothing is missing, so there is nothing to create; the path may also be an existing folder.
    if (where->missing.empty())
        return where->existing;

    std::string folder = where->existing;
    for (size_t i = 0; i + 1 < where->missing.size(); ++i) {
        const auto next = folder + '/' + where->missing[i];
        // EEXIST is no failure, since a parallel transfer may have made the same folder after
        // split() looked; the check below judges what stands there.
        if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
        // Whatever is there now (a racing symlink, say) must still be a folder inside the root.
        const auto real = realPath(next);
        struct stat st {};
        if (!real || !contains(*real) || ::stat(real->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = real ? ENOTDIR : EACCES;
            return std::nullopt;
        }
        // The next name is added to the resolved path, so the folder just checked is the one built
        // upon.
        folder = *real;
    }
    return folder + '/' + where->missing.back();
}

} // namespace phonesim
