#pragma once
// An opened, verified track pack. A pack file is
//   "SRPACK01"            8 bytes: magic and format version
//   zip archive           the entries and manifest.json
//   signature             64 bytes: Ed25519 detached signature of everything before it
// manifest.json = {"format": 1, "name": "prefabs_bundle",
//                  "entries": [{"name": "27.json", "size": 1234, "sha256": "<64 hex digits>"}, ...]}
//
// Opening checks, in this order, before any entry is decompressed: the size limit, the header, the
// signature against the trusted key, then every entry name of the archive (safe, unique, listed in the
// manifest) and size; then each entry's bytes against the manifest's hash. Anything wrong refuses the
// whole pack with IntegrityError and a message naming the problem. The pack's bytes are held in
// memory as they came (compressed) and an entry is unpacked when it is read, so reading one later
// never touches the file, and the entries are never all unpacked at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/pack_keys.hpp"

namespace engine {

// The outcome codes of pack delivery; their names are what the game shows.
enum class PackError {
    None,
    NetworkError,          // the source could not be reached or the transfer broke off
    InsufficientStorage,   // the data folder has no room for the pack
    PackUnavailable,       // the source has no such pack
    IntegrityError,        // the pack is damaged, tampered with or signed by another key
    DownloadTooLarge,      // the pack is over the size limit
    InvalidRequest,        // a pack name that cannot be a file name
    InternalError,         // the data folder cannot be written, or a local failure of the same kind
};
const char* packErrorName(PackError e);   // "NetworkError", ...; "NoError" for None

inline constexpr char kPackMagic[8] = {'S', 'R', 'P', 'A', 'C', 'K', '0', '1'};
inline constexpr size_t kPackSignatureBytes = 64;
inline constexpr const char* kPackManifestName = "manifest.json";

struct PackLimits {
    uint64_t maxPackBytes = 256ull << 20;
    uint64_t maxEntryBytes = 64ull << 20;
    uint64_t maxTotalBytes = 512ull << 20;   // all entries unpacked
    size_t maxEntries = 4096;
};

// Entry names: letters, digits, '.', '_', '-' in components joined by '/'; no empty, "." or ".."
// component, no leading '/', at most 200 characters. `why` says what is wrong.
bool isSafePackEntryName(std::string_view name, std::string* why = nullptr);

class PackArchive {
public:
    struct Entry {
        std::string name;
        uint64_t size = 0;
    };

    struct Opened {
        std::shared_ptr<PackArchive> archive;   // null on failure
        PackError error = PackError::None;
        std::string message;                    // names the file and the problem
        explicit operator bool() const { return archive != nullptr; }
    };

    // `expectedName`, when not empty, must be the manifest's pack name. A missing file is
    // PackUnavailable; everything about the contents is IntegrityError.
    static Opened open(const std::filesystem::path& file, const PackPublicKey& key, std::string_view expectedName = {},
                       const PackLimits& limits = {});
    static Opened openBytes(std::string bytes, const PackPublicKey& key, std::string_view expectedName = {},
                            const PackLimits& limits = {}, const std::string& sourceName = "pack");

    const std::string& name() const { return name_; }
    const std::vector<Entry>& entries() const { return entries_; }   // as listed in the manifest
    bool contains(std::string_view entry) const;
    // The entry's bytes, unpacked anew for each call (safe from several threads); nothing when the
    // pack has no such entry.
    std::optional<std::string> read(std::string_view entry) const;

private:
    struct Stored {
        std::string name;
        uint64_t index = 0;   // in the zip archive
        uint64_t size = 0;
    };
    PackArchive() = default;
    const Stored* find(std::string_view entry) const;
    std::string name_;
    std::vector<Entry> entries_;
    std::string bytes_;            // the whole verified pack file
    std::vector<Stored> stored_;   // sorted by name
};

} // namespace engine
