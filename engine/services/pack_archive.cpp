/*
 * Turns the bytes of a signed pack file into an archive object whose entries can be read by name.
 * open() loads the file and hands its bytes to openBytes(), which checks the signature, then the
 * zip directory, then the manifest, then the contents, and returns at the first failure with no
 * archive set. The accepted object keeps the compressed bytes and a name-sorted index, and the
 * lookups go through find() on that index. read() opens a fresh zip reader over the kept bytes per
 * call, so calls share no zip state. The index must be sorted before the object is handed out,
 * because find() is a binary search.
 */
#include "engine/services/pack_archive.hpp"

#include "engine/core/json_nesting.hpp"

#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace engine {

// None gives "NoError". The return after the switch catches a value outside the enum, such as one
// made by a cast.
const char* packErrorName(PackError e) {
    switch (e) {
    case PackError::None: return "NoError";
    case PackError::NetworkError: return "NetworkError";
    case PackError::InsufficientStorage: return "InsufficientStorage";
    case PackError::PackUnavailable: return "PackUnavailable";
    case PackError::IntegrityError: return "IntegrityError";
    case PackError::DownloadTooLarge: return "DownloadTooLarge";
    case PackError::InvalidRequest: return "InvalidRequest";
    case PackError::InternalError: return "InternalError";
    }
    return "UnknownError";
}

// Stops at the first problem and writes `why` only when it refuses, so a caller's string keeps its
// old text on success. openBytes() relies on that when it words a refusal of a manifest entry.
bool isSafePackEntryName(std::string_view name, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (name.empty()) return refuse("an empty name");
    if (name.size() > 200) return refuse("a name longer than 200 characters");
    if (name.front() == '/') return refuse("an absolute path");
    for (unsigned char c : name) {
        if (c == '\\') return refuse("a backslash");
        // isalnum depends on the locale and may accept bytes above 0x7f, so those are refused
        // separately. The range also covers the bytes of UTF-8 letters, which leaves names plain
        // ASCII.
        const bool allowed = std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '/';
        if (!allowed || c >= 0x80) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02x", c);
            return refuse(std::string("the character ") + buf);
        }
    }
    size_t start = 0;
    // The bound is <= so that a trailing slash yields one last, empty component. "a/" gives "a"
    // and then an empty part ending at the name's size, reported as a folder entry; "a//b" gives
    // an empty part in the middle. After the last component start is size + 1 and the loop ends.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty()) return refuse(end == name.size() ? "a folder entry" : "an empty path component");
        if (part == "." || part == "..") return refuse("a \"" + std::string(part) + "\" component");
        start = end + 1;
    }
    return true;
}

namespace {

struct Refusal {
    PackError error;
    std::string message;
};

// Owns a read-only archive over a buffer that outlives it.
struct ZipReader {
    zip_t* za = nullptr;
    ~ZipReader() {
        // zip_discard closes without writing anything back. It also frees the source that the
        // archive took over when it was opened.
        if (za) zip_discard(za);
    }
};

std::string zipErrorText(zip_error_t* e) { return zip_error_strerror(e); }

// The zip part of a verified pack's bytes: after the magic, before the signature.
std::string_view zipPart(const std::string& packBytes) {
    // The caller must have checked the length first, since the subtraction wraps for anything
    // under 72 bytes. A file of 94 bytes gives 94 - 8 - 64 = 22 bytes of zip.
    return std::string_view(packBytes).substr(sizeof kPackMagic, packBytes.size() - sizeof kPackMagic - kPackSignatureBytes);
}

// Opens the archive in `zipBytes` (which must outlive the reader); false with the reason.
bool openZip(std::string_view zipBytes, ZipReader& zr, std::string& why, bool checkConsistency) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer. The source refers to the caller's bytes without
    // copying them.
    zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &zerr);
    if (!src) {
        // The text is copied into `why` before zip_error_fini, because the returned string belongs
        // to the error object.
        why = zipErrorText(&zerr);
        zip_error_fini(&zerr);
        return false;
    }
    zr.za = zip_open_from_source(src, ZIP_RDONLY | (checkConsistency ? ZIP_CHECKCONS : 0), &zerr);
    if (!zr.za) {
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // open the archive owns it and freeing it here would be a double free.
        zip_source_free(src);
        why = zip_error_code_zip(&zerr) == ZIP_ER_EXISTS ? "two entries have the same name" : zipErrorText(&zerr);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    return true;
}

// Reads an entry of `size` bytes in pieces, handing each to `take`; the entry is never whole in
// memory unless `take` keeps it. An entry longer or shorter than it claims is refused.
template <class Take>
bool readEntry(zip_t* za, zip_uint64_t index, uint64_t size, std::string& why, Take&& take) {
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) {
        why = zip_strerror(za);
        return false;
    }
    char buf[64 * 1024];
    uint64_t got = 0;
    bool ok = true;
    for (;;) {
        // Reading goes on until zip_fread returns 0 instead of stopping at `size` bytes, since
        // otherwise an entry longer than it claims would go unnoticed.
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            why = zip_file_strerror(f);
            ok = false;
            break;
        }
        if (n == 0) break;
        got += uint64_t(n);
        // Checked before `take`, so a surplus piece never reaches the caller. With a claimed size
        // of 10 and a first piece of 12 bytes, nothing is handed over and the comparison after the
        // loop refuses the entry.
        if (got > size) break;
        take(std::string_view(buf, size_t(n)));
    }
    if (ok && got != size) {
        why = "its data does not have the size it claims";
        ok = false;
    }
    zip_fclose(f);
    return ok;
}

// Reserves `size` up front, so the size must already have been held against the limits, as
// openBytes() does for each entry. On failure `out` may hold the part read so far.
bool readEntry(zip_t* za, zip_uint64_t index, uint64_t size, std::string& out, std::string& why) {
    out.clear();
    out.reserve(size);
    return readEntry(za, index, size, why, [&](std::string_view piece) { out.append(piece); });
}

// What the manifest claims about one entry. openBytes() compares the size with the zip directory
// and the hash with the unpacked data.
struct ManifestEntry {
    std::string name;
    uint64_t size = 0;
    std::string sha256;
};

} // namespace

// Needs stored_ sorted by name. lower_bound gives the first name not less than the one asked for,
// so the equality test is what tells a hit from a neighbour. The pointer goes into stored_, which
// is not changed after openBytes() returns.
const PackArchive::Stored* PackArchive::find(std::string_view entry) const {
    auto it = std::lower_bound(stored_.begin(), stored_.end(), entry, [](const Stored& e, std::string_view k) { return e.name < k; });
    return it != stored_.end() && it->name == entry ? &*it : nullptr;
}

bool PackArchive::contains(std::string_view entry) const { return find(entry) != nullptr; }

// An unknown name gives nullopt, while a known entry that fails to unpack throws, so a caller can
// tell a wrong name from a broken read. The consistency check is left out because openBytes()
// already ran it on these same bytes.
std::optional<std::string> PackArchive::read(std::string_view entry) const {
    const Stored* e = find(entry);
    if (!e) return std::nullopt;
    // The bytes were verified when the pack opened and have not changed since; a reader of its own
    // per call keeps reads from several threads apart.
    ZipReader zr;
    std::string why, out;
    if (!openZip(zipPart(bytes_), zr, why, false) || !readEntry(zr.za, e->index, e->size, out, why))
        throw std::runtime_error("pack \"" + name_ + "\": entry \"" + e->name + "\" cannot be read: " + why);
    return out;
}

// The size is compared with the limit before the buffer is allocated, so an oversized file costs
// no memory. A file whose size cannot be determined counts as PackUnavailable.
PackArchive::Opened PackArchive::open(const std::filesystem::path& file, const PackPublicKey& key, std::string_view expectedName,
                                      const PackLimits& limits) {
    Opened r;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        r.error = PackError::PackUnavailable;
        r.message = file.string() + ": no pack there (" + ec.message() + ")";
        return r;
    }
    if (size > limits.maxPackBytes) {
        r.error = PackError::IntegrityError;
        r.message = file.string() + ": " + std::to_string(size) + " bytes, over the limit of " +
                    std::to_string(limits.maxPackBytes);
        return r;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    // read() fails when fewer than `size` bytes arrive, so a file that shrank after its size was
    // taken is reported here and not passed on half filled.
    if (!in || !in.read(bytes.data(), std::streamsize(size))) {
        r.error = PackError::InternalError;
        r.message = file.string() + ": cannot be read";
        return r;
    }
    return openBytes(std::move(bytes), key, expectedName, limits, file.string());
}

// Takes the bytes by value so that the archive can take them over without a copy. It repeats the
// size check of open() for callers who pass bytes directly.
PackArchive::Opened PackArchive::openBytes(std::string bytes, const PackPublicKey& key, std::string_view expectedName,
                                           const PackLimits& limits, const std::string& source) {
    Opened r;
    // Returns a copy of `r` whose archive is still null, so the result tests false. Every refusal
    // through here is an IntegrityError; a failure that is not about the contents sets its error
    // by hand.
    auto refuse = [&](std::string why) {
        r.error = PackError::IntegrityError;
        r.message = source + ": " + why;
        return r;
    };
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) {
        r.error = PackError::InternalError;
        r.message = "libsodium could not be initialised";
        return r;
    }
    if (bytes.size() > limits.maxPackBytes)
        return refuse(std::to_string(bytes.size()) + " bytes, over the limit of " + std::to_string(limits.maxPackBytes));
    constexpr size_t kMinZip = 22;   // an empty archive's end record
    // At least 8 + 22 + 64 = 94 bytes. This keeps the header comparison, the signature offset and
    // zipPart() within the buffer.
    if (bytes.size() < sizeof kPackMagic + kMinZip + kPackSignatureBytes) return refuse("too short to be a pack (truncated?)");
    if (std::memcmp(bytes.data(), kPackMagic, sizeof kPackMagic) != 0) return refuse("not a pack file (wrong header)");

    const size_t signedBytes = bytes.size() - kPackSignatureBytes;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The signature covers everything before its own 64 bytes, the magic included. It is checked
    // before libzip or the JSON parser sees any of the data.
    if (crypto_sign_verify_detached(data + signedBytes, data, signedBytes, key.data()) != 0)
        return refuse("the signature does not match the trusted key (damaged, truncated or signed by another key)");

    // Signed by us from here on; the checks below still hold, so a mistake in a build is caught too.
    // The archive keeps these bytes (compressed, a small part of what the entries unpack to), so
    // they must not move: the reader is opened on the archive's own copy.
    auto archive = std::shared_ptr<PackArchive>(new PackArchive());
    archive->bytes_ = std::move(bytes);
    ZipReader zr;
    if (std::string why; !openZip(zipPart(archive->bytes_), zr, why, true)) return refuse("the archive cannot be read: " + why);

    // Every entry name and size, before anything is decompressed.
    const zip_int64_t count = zip_get_num_entries(zr.za, 0);
    // The extra one is for the manifest, which takes a place in the zip but is not a pack entry.
    // With the default limit, 4096 entries plus the manifest pass.
    if (count < 0 || size_t(count) > limits.maxEntries + 1)
        return refuse("holds " + std::to_string(count) + " entries, over the limit of " + std::to_string(limits.maxEntries));
    struct ZipEntry {
        std::string name;
        zip_uint64_t index;
        uint64_t size;
    };
    std::vector<ZipEntry> zipEntries;
    std::set<std::string, std::less<>> seen;
    uint64_t total = 0;
    std::optional<ZipEntry> manifestEntry;
    for (zip_int64_t i = 0; i < count; ++i) {
        // ZIP_FL_ENC_RAW returns the name as stored, without converting its character set, so the
        // check below sees the actual bytes.
        const char* raw = zip_get_name(zr.za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw) return refuse("entry " + std::to_string(i) + " has no readable name");
        const std::string name = raw;
        std::string why;
        if (!isSafePackEntryName(name, &why)) return refuse("entry \"" + name + "\" is refused: " + why);
        if (!seen.insert(name).second) return refuse("entry \"" + name + "\" appears twice");
        zip_stat_t st;
        zip_stat_init(&st);
        // st.valid tells which fields libzip filled in. A missing size is refused, because the
        // limits and the later comparison with the manifest depend on it.
        if (zip_stat_index(zr.za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return refuse("entry \"" + name + "\" has no readable size");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refuse("entry \"" + name + "\" is encrypted");
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
            return refuse("entry \"" + name + "\" uses an unsupported compression");
        if (st.size > limits.maxEntryBytes)
            return refuse("entry \"" + name + "\" is " + std::to_string(st.size) + " bytes, over the limit of " +
                          std::to_string(limits.maxEntryBytes));
        // The sum is tested after each entry and each size has already been limited, so with the
        // default limits it cannot overflow. Eight entries of 64 MiB make exactly 512 MiB and
        // pass; a ninth is refused. The manifest counts too.
        total += st.size;
        if (total > limits.maxTotalBytes)
            return refuse("the entries unpack to more than " + std::to_string(limits.maxTotalBytes) + " bytes");
        ZipEntry e{name, zip_uint64_t(i), st.size};
        // The manifest is kept out of zipEntries, so it is not expected to list itself and
        // contains() does not report it.
        if (name == kPackManifestName) manifestEntry = e;
        else zipEntries.push_back(std::move(e));
    }
    if (!manifestEntry) return refuse(std::string("has no ") + kPackManifestName);
    // The manifest is read whole into memory, so it has a tighter limit than other entries.
    // Exactly 1 MiB still passes.
    if (manifestEntry->size > (1u << 20)) return refuse(std::string(kPackManifestName) + " is over 1 MiB");

    std::string manifestText, why;
    if (!readEntry(zr.za, manifestEntry->index, manifestEntry->size, manifestText, why))
        return refuse(std::string(kPackManifestName) + " cannot be read: " + why);
    std::vector<ManifestEntry> listed;
    std::string packName;
    // Runs before the parser; an empty result means the nesting is acceptable.
    if (std::string deep = jsonNestingError(manifestText); !deep.empty())
        return refuse(std::string(kPackManifestName) + " is not valid JSON: " + deep);
    try {
        const auto j = nlohmann::json::parse(manifestText);
        if (!j.is_object()) return refuse(std::string(kPackManifestName) + ": expected a JSON object");
        // The type is tested before get<int>(), so 1.0 or "1" is refused with this message.
        if (!j.contains("format") || !j["format"].is_number_integer() || j["format"].get<int>() != 1)
            return refuse(std::string(kPackManifestName) + ": \"format\" must be 1");
        if (!j.contains("name") || !j["name"].is_string()) return refuse(std::string(kPackManifestName) + ": \"name\" must be a string");
        packName = j["name"].get<std::string>();
        if (!j.contains("entries") || !j["entries"].is_array())
            return refuse(std::string(kPackManifestName) + ": \"entries\" must be a list");
        std::set<std::string, std::less<>> names;
        for (const auto& e : j["entries"]) {
            // is_number_unsigned refuses negative sizes and fractions, so the conversion to
            // uint64_t below cannot change the value.
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("size") ||
                !e["size"].is_number_unsigned() || !e.contains("sha256") || !e["sha256"].is_string())
                return refuse(std::string(kPackManifestName) + ": each entry needs \"name\", \"size\" and \"sha256\"");
            ManifestEntry m{e["name"].get<std::string>(), e["size"].get<uint64_t>(), e["sha256"].get<std::string>()};
            // `why` is still empty when only the second condition holds, and that selects the
            // wording about the manifest's own name.
            if (!isSafePackEntryName(m.name, &why) || m.name == kPackManifestName)
                return refuse(std::string(kPackManifestName) + " lists \"" + m.name + "\", which is refused: " +
                              (why.empty() ? "the manifest's own name" : why));
            if (!names.insert(m.name).second) return refuse(std::string(kPackManifestName) + " lists \"" + m.name + "\" twice");
            listed.push_back(std::move(m));
        }
    } catch (const nlohmann::json::exception& e) {
        return refuse(std::string(kPackManifestName) + " is not valid JSON: " + e.what());
    }
    // An empty expected name accepts any pack. Otherwise a correctly signed pack stored under
    // another pack's name is refused.
    if (!expectedName.empty() && packName != expectedName)
        return refuse("is the pack \"" + packName + "\", not \"" + std::string(expectedName) + "\"");

    auto findListed = [&](std::string_view name) -> const ManifestEntry* {
        for (auto& m : listed)
            if (m.name == name) return &m;
        return nullptr;
    };
    // Together with the loop after it, this makes the zip and the manifest list exactly the same
    // names, as both sides have already been checked for duplicates. The hash loop can therefore
    // dereference findListed() without a null check.
    for (const auto& z : zipEntries) {
        const ManifestEntry* m = findListed(z.name);
        if (!m) return refuse("entry \"" + z.name + "\" is not listed in the manifest");
        if (m->size != z.size)
            return refuse("entry \"" + z.name + "\" is " + std::to_string(z.size) + " bytes, the manifest says " +
                          std::to_string(m->size));
    }
    for (const auto& m : listed)
        if (!seen.count(m.name)) return refuse("the manifest lists \"" + m.name + "\", which the archive lacks");

    archive->name_ = packName;
    // Each entry is unpacked once here, in pieces, to check its hash; none is kept: read() unpacks
    // the one asked for (the entries unpacked are some 30 times the pack's size).
    for (const auto& z : zipEntries) {
        crypto_hash_sha256_state hash;
        crypto_hash_sha256_init(&hash);
        // The hash is fed piece by piece, so even the largest entry needs no more than readEntry's
        // 64 KiB buffer.
        const bool read = readEntry(zr.za, z.index, z.size, why, [&](std::string_view piece) {
            crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        });
        if (!read) return refuse("entry \"" + z.name + "\" cannot be read: " + why);
        unsigned char h[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&hash, h);
        if (toHex(h, sizeof h) != findListed(z.name)->sha256)
            return refuse("entry \"" + z.name + "\" does not match its hash in the manifest");
        // An entry enters the index only after its hash has matched. The zip index is kept because
        // it stays valid for the reader read() opens over the same bytes.
        archive->stored_.push_back({z.name, z.index, z.size});
    }
    // find() depends on this order. entries_ below keeps the manifest's order instead, so
    // positions in the two vectors do not correspond.
    std::sort(archive->stored_.begin(), archive->stored_.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (const auto& m : listed) archive->entries_.push_back({m.name, m.size});
    // Set last, so each earlier return leaves the archive null.
    r.archive = std::move(archive);
    return r;
}

} // namespace engine
