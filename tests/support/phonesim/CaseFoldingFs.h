#pragma once

#include <fuse_lowlevel.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace phonesim {

// A phone's shared storage over a host folder, through FUSE: names are looked up without regard to
// case and keep the spelling they were made with (writing "photo.jpg" where "Photo.JPG" is writes
// "Photo.JPG"), and links cannot be made. Everything else passes through to the folder. Every lookup
// is relative to a folder it already holds, and never follows a link, so nothing outside the
// folder can be reached; links already in the folder are shown for the caller to resolve.
class CaseFoldingFs {
public:
    // Throws when the folder cannot be opened.
    explicit CaseFoldingFs(const std::string& folder);
    ~CaseFoldingFs();
    CaseFoldingFs(const CaseFoldingFs&) = delete;
    CaseFoldingFs& operator=(const CaseFoldingFs&) = delete;

    static const fuse_lowlevel_ops& operations();

    // Whether the kernel keeps written pages and writes them back itself; set once, at the start.
    bool writebackCache = false;

    // The key two names share when they name the same entry; none for a name that is not UTF-8,
    // which matches only itself.
    static std::optional<std::string> folded(std::string_view name);

    // ---- for the operations
    struct Node;
    Node& node(fuse_ino_t ino);
    int lookup(Node& parent, const char* name, fuse_entry_param& entry);
    void forget(fuse_ino_t ino, uint64_t count);
    // The stored spelling of `name` in the folder, if any entry there has it in some case.
    std::optional<std::string> storedName(Node& parent, const char* name);
    void nameAdded(Node& parent, const std::string& name);
    void nameRemoved(Node& parent, const std::string& name);
    // Serialises the changes of names, so that two spellings of one name cannot both be made.
    std::mutex& namesMutex() { return m_names; }

private:
    struct DevIno {
        uint64_t dev;
        uint64_t ino;
        bool operator==(const DevIno&) const = default;
    };
    struct DevInoHash {
        size_t operator()(const DevIno& k) const { return std::hash<uint64_t>()(k.ino * 31 + k.dev); }
    };

    std::unique_ptr<Node> m_root;
    std::mutex m_nodesMutex;
    std::unordered_map<DevIno, std::unique_ptr<Node>, DevInoHash> m_nodes;
    std::mutex m_names;
};

} // namespace phonesim
