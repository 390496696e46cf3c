/*
 * Turns a folder of JSON files into a signed pack. collectPackInputs reads the files;
 * buildPackBytes then checks and sorts them, describes them in a manifest, zips manifest and files
 * in memory and signs the result, and buildPackFile puts those bytes on disk. The order is fixed:
 * the manifest holds hashes of the entries, and the signature covers the finished zip. Failures
 * come back as false with a message in err, except in signPackArchive, which returns an empty
 * string.
 */
#include "tools/pack/pack_builder.hpp"

#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/services/pack_archive.hpp"

namespace engine {
namespace {

constexpr time_t kFixedEntryTime = 1577836800;   // 2020-01-01: reproducible archives

std::string sha256Hex(const std::string& data) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return toHex(h, sizeof h);
}

} // namespace

// An early failure leaves `out` as it was, but one met while going through the files leaves it
// partly filled, so use it only after true.
bool collectPackInputs(const std::filesystem::path& dir, std::vector<PackInput>& out, std::string& err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        err = dir.string() + ": not a folder";
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        files.push_back(e.path());
    }
    // A folder that cannot be opened gives a loop with no rounds, so ec has to be checked before
    // an empty list is taken as the answer.
    if (ec) {
        err = dir.string() + ": cannot be listed: " + ec.message();
        return false;
    }
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    out.clear();
    for (const auto& f : files) {
        const std::string name = f.filename().string();
        std::string why;
        if (name == kPackManifestName) {
            err = f.string() + ": the manifest is written by the builder; remove this file";
            return false;
        }
        if (!isSafePackEntryName(name, &why)) {
            err = f.string() + ": a pack cannot hold this name (" + why + ")";
            return false;
        }
        // Binary mode keeps the bytes as they are on disk, so the size and hash in the manifest
        // describe the file itself.
        std::ifstream in(f, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // Tests the file stream and not ss: an empty file sets the fail bit on ss only, and so is
        // packed with zero bytes.
        if (!in) {
            err = f.string() + ": cannot be read";
            return false;
        }
        out.push_back({name, ss.str()});
    }
    return true;
}

// Sizes and hashes are those of the uncompressed bytes. Entries keep the order of `inputs`, so the
// caller must sort them for a repeatable text; the keys inside each object are ordered by the JSON
// library. The manifest does not list itself.
std::string packManifestJson(const std::vector<PackInput>& inputs, std::string_view packName) {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& in : inputs)
        entries.push_back({{"name", in.name}, {"size", in.bytes.size()}, {"sha256", sha256Hex(in.bytes)}});
    nlohmann::json m = {{"format", 1}, {"name", std::string(packName)}, {"entries", entries}};
    return m.dump(1) + "\n";
}

// Writes the entries in the order given and builds the archive wholly in memory.
bool zipPackEntries(const std::vector<PackInput>& entries, std::string& zipBytes, std::string& err) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        err = std::string("cannot make an archive: ") + zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return false;
    }
    zip_source_keep(target);   // read back after zip_close
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!za) {
        err = std::string("cannot make an archive: ") + zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        zip_source_free(target);
        return false;
    }
    zip_error_fini(&zerr);
    bool ok = true;
    for (const auto& e : entries) {
        // The final 0 means libzip neither copies nor frees the data. It is read during zip_close,
        // so `entries` must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t idx = s ? zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // A successful zip_file_add takes over the source, so it is freed here only when the
            // add failed.
            if (s) zip_source_free(s);
            err = "cannot add \"" + e.name + "\": " + zip_strerror(za);
            ok = false;
            break;
        }
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9);
        // Without this, libzip would stamp the entry with the current time and each build would
        // differ.
        zip_file_set_mtime(za, zip_uint64_t(idx), kFixedEntryTime, 0);
    }
    if (!ok) {
        // Discarding drops the archive's own reference to target; the free below gives back the
        // one added by zip_source_keep.
        zip_discard(za);
        zip_source_free(target);
        return false;
    }
    // Compression and writing happen here. A failed close leaves the archive open, so it still has
    // to be discarded.
    if (zip_close(za) != 0) {
        err = std::string("cannot write the archive: ") + zip_strerror(za);
        zip_discard(za);
        zip_source_free(target);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) != 0 || zip_source_open(target) != 0) {
        err = "cannot read the archive back";
        zip_source_free(target);
        return false;
    }
    zipBytes.assign(st.size, '\0');
    const zip_int64_t n = zip_source_read(target, zipBytes.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    // Catches a short read as well as the -1 that signals an error.
    if (n != zip_int64_t(st.size)) {
        err = "cannot read the archive back";
        return false;
    }
    return true;
}

// Layout: magic, zip bytes, then a 64-byte Ed25519 signature. The signature covers the magic and
// the zip together, so a reader has to verify everything before the last 64 bytes.
std::string signPackArchive(std::string_view zipBytes, const PackSecretKey& key) {
    // Returns 1 when the library is already initialised, so only a negative value is a failure.
    if (sodium_init() < 0) return {};
    std::string out(kPackMagic, sizeof kPackMagic);
    out.append(zipBytes);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(out.data()), out.size(), key.data());
    out.append(reinterpret_cast<const char*>(sig), sizeof sig);
    return out;
}

bool buildPackBytes(const std::vector<PackInput>& inputs, std::string_view packName, const PackSecretKey& key,
                    std::string& out, std::string& err) {
    std::string why;
    // A pack name follows the rules for entry names and may not contain a slash either. When only
    // the slash is at fault, `why` is still empty and the message supplies its own reason.
    if (!isSafePackEntryName(packName, &why) || packName.find('/') != std::string_view::npos) {
        err = "the pack name \"" + std::string(packName) + "\" cannot be used (" + (why.empty() ? "a '/'" : why) + ")";
        return false;
    }
    // Sorting a copy makes the result independent of the caller's order.
    std::vector<PackInput> sorted = inputs;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::set<std::string> seen;
    for (const auto& in : sorted) {
        if (in.name == kPackManifestName) {
            err = std::string("\"") + kPackManifestName + "\" is written by the builder";
            return false;
        }
        if (!isSafePackEntryName(in.name, &why)) {
            err = "\"" + in.name + "\" cannot be a pack entry (" + why + ")";
            return false;
        }
        // insert reports false in `second` when the name is already there.
        if (!seen.insert(in.name).second) {
            err = "\"" + in.name + "\" is given twice";
            return false;
        }
    }
    std::vector<PackInput> entries;
    // The manifest becomes the first entry and is made from the sorted list, so both follow the
    // same order.
    entries.push_back({kPackManifestName, packManifestJson(sorted, packName)});
    entries.insert(entries.end(), sorted.begin(), sorted.end());
    std::string zipBytes;
    if (!zipPackEntries(entries, zipBytes, err)) return false;
    out = signPackArchive(zipBytes, key);
    // A signed result holds at least the magic and the signature, so empty can only mean that
    // initialisation failed.
    if (out.empty()) {
        err = "libsodium could not be initialised";
        return false;
    }
    return true;
}

bool buildPackFile(const std::vector<PackInput>& inputs, std::string_view packName, const PackSecretKey& key,
                   const std::filesystem::path& out, std::string& err) {
    std::string bytes;
    if (!buildPackBytes(inputs, packName, key, bytes, err)) return false;
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing, the stream below cannot open
    // and that check reports it.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    auto tmp = out;
    // Appends to the full name, so "a.pack" becomes "a.pack.tmp" in the same folder and the rename
    // stays within one file system.
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a write error such as a full disk may show only after it;
        // the test has to follow.
        f.close();
        if (!f) {
            std::filesystem::remove(tmp, ec);
            err = out.string() + ": cannot be written";
            return false;
        }
    }
    // The target is touched only now, when the data is complete, so a build that fails earlier
    // leaves an existing pack as it was.
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        err = out.string() + ": cannot be written (" + ec.message() + ")";
        return false;
    }
    return true;
}

} // namespace engine
