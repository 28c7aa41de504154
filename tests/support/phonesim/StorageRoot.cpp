#include "StorageRoot.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace phonesim {

namespace {

constexpr std::string_view aliases[] = {"/sdcard", "/storage/emulated/0", "/storage/self/primary"};

std::optional<std::string> realPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::nullopt;
    return std::string(buffer);
}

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
    m_root = *real;
}

std::optional<std::vector<std::string>> StorageRoot::components(std::string_view devicePath) {
    std::string_view rest;
    bool matched = false;
    for (auto alias : aliases) {
        if (devicePath.starts_with(alias) &&
            (devicePath.size() == alias.size() || devicePath[alias.size()] == '/')) {
            rest = devicePath.substr(alias.size());
            matched = true;
            break;
        }
    }
    if (!matched)
        return std::nullopt;
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return parts;
}

std::optional<std::string> StorageRoot::canonicalDevicePath(std::string_view devicePath) {
    const auto parts = components(devicePath);
    if (!parts)
        return std::nullopt;
    return joined("/sdcard", *parts, 0, parts->size());
}

bool StorageRoot::contains(const std::string& realPath) const {
    return realPath == m_root || (realPath.starts_with(m_root) && realPath[m_root.size()] == '/');
}

std::optional<StorageRoot::Split> StorageRoot::split(const std::vector<std::string>& parts) const {
    // The longest prefix that exists is resolved by the kernel; the rest must be plain names.
    for (size_t k = parts.size() + 1; k-- > 0;) {
        const auto real = realPath(joined(m_root, parts, 0, k));
        if (!real)
            continue;
        if (!contains(*real))
            return std::nullopt;
        Split result{*real, {parts.begin() + long(k), parts.end()}};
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

std::optional<std::string> StorageRoot::prepareFile(std::string_view devicePath, int& error) const {
    error = EACCES;
    const auto parts = components(devicePath);
    if (!parts)
        return std::nullopt;
    const auto where = split(*parts);
    if (!where)
        return std::nullopt;
    if (where->missing.empty())
        return where->existing;

    std::string folder = where->existing;
    for (size_t i = 0; i + 1 < where->missing.size(); ++i) {
        const auto next = folder + '/' + where->missing[i];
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
        folder = *real;
    }
    return folder + '/' + where->missing.back();
}

} // namespace phonesim
