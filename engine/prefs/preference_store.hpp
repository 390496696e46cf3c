#pragma once
// The key-value preference store: 32-bit integers, 32-bit floats and strings under string keys, kept in a
// SQLite file. Reads come from an in-memory copy loaded at open. Writes change that copy at once and are
// queued; commit() writes everything queued as one transaction. The engine commits at the end of every
// frame and on quit, so the changes of one frame (cash taken, vehicle owned) are saved whole or not at all.
// A commit that fails is logged and its changes stay queued for the next one. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PrefValue = std::variant<std::int32_t, float, std::string>;
enum class PrefType { Int, Float, String };  // in the order of PrefValue's alternatives
const char* prefTypeName(PrefType type);     // "int", "float", "string"

struct PrefEntry {
    std::string key;
    PrefValue value;
    PrefType type() const { return PrefType(value.index()); }
};

class PreferenceStore {
public:
    // How hard a commit pushes to the disk. Normal is the store's choice (the reason is next to the
    // pragma); Full is there to measure it against.
    enum class Sync { Normal, Full };

    // Never fails. A file that is itself unusable (not a database, fails its integrity check, holds
    // another schema, a folder in its place) is renamed aside to "<name>.corrupt-<YYYYMMDD-HHMMSS>" (with
    // its -wal/-shm files), a warning is logged and a fresh store is created. Anything else that keeps the
    // store from being written (a read-only file, a -wal or -shm that cannot be opened, a pipe or device
    // at the path, a lock held too long) touches no file: the values are read if they can be, kept for
    // the run, and an error says why nothing will be saved. Missing parent folders are created.
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file, Sync sync = Sync::Normal);
    // open() for a game: first takes an advisory lock on the file's folder, so one game at a time uses a
    // data folder. Null (with `err` naming the folder) while another process holds it. The lock lasts as
    // long as the store.
    static std::unique_ptr<PreferenceStore> openExclusive(const std::filesystem::path& file, std::string& err,
                                                          Sync sync = Sync::Normal);
    // How long opening, and the last commit as the store closes, wait for another connection's lock
    // before failing. A frame's commit does not wait: it fails at once and stays queued for the next.
    static constexpr int kBusyTimeoutMs = 3000;
    static std::unique_ptr<PreferenceStore> openInMemory();
    ~PreferenceStore();  // commits what is still queued; stops being current()
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A missing key, or a key holding another type, reads as the default.
    std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    bool hasKey(std::string_view key) const;

    // A set replaces the key's value and type. Writing the value a key already holds queues nothing.
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Every key with its value, sorted by key.
    std::vector<PrefEntry> entries() const;

    // Writes all queued changes as one transaction. Returns false (and keeps them queued) when it fails;
    // the first failure of a run of failures is logged as an error, the save that ends it as info.
    bool commit();
    bool hasPendingChanges() const;

    // The file asked for (empty for openInMemory()); false when nothing reaches a file.
    const std::filesystem::path& path() const;
    bool persistent() const;
    // Why changes are not saved (empty while they are, and for openInMemory()).
    const std::string& unsavedReason() const;
    // Where an unusable file was moved at open; empty when there was no recovery.
    const std::filesystem::path& recoveredFrom() const;

    // The process-wide store the game reads through; set by the application.
    static PreferenceStore* current();
    static void setCurrent(PreferenceStore* store);

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
