#include "engine/prefs/preference_store.hpp"

#include "engine/core/log.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <system_error>

namespace engine {
namespace {

// The file format. Floats are stored as the integer of their 32 bits so that every value, NaN payloads
// and -0 included, reads back bit for bit (SQLite turns a NaN REAL into NULL). The application id marks
// the file as ours, so that a database of some other program at this path is never written into.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr std::int32_t kApplicationId = 0x536b7952;  // "SkyR"
constexpr std::int32_t kSchemaVersion = 1;
enum TypeCode : int { kInt = 1, kFloat = 2, kString = 3 };  // the type column; PrefType index + 1

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Why a file could not be used. badFile: the file itself is at fault (not a database, corrupt, foreign),
// so it is moved aside; otherwise (locked, out of memory, disk full, I/O error) it is left alone.
struct OpenFailure {
    std::string reason;
    bool badFile = false;
};

// "Cannot open" never blames the file: the file itself was opened before any check ran, so it is about a
// -wal or -shm companion (another owner, a folder in its place), and moving a healthy store aside for it
// would hide the player's progress.
OpenFailure sqliteFailure(sqlite3* db, int rc, std::string_view what, bool fileOpened = true) {
    const int primary = rc & 0xff;
    std::string reason(fileOpened && primary == SQLITE_CANTOPEN ? "cannot open its -wal or -shm file" : what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const bool bad = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
    return {std::move(reason), bad};
}

// A "file:" URI for `file`, so that query parameters can be added to any path.
std::string fileUri(const std::filesystem::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Runs a statement to its end and makes it ready for the next use.
int run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    while (rc == SQLITE_ROW) rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs a one-off statement, handing each result row to `row`; returns SQLITE_OK or the error.
template <class RowFn>
int query(sqlite3* db, const char* sql, RowFn&& row) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    Stmt stmt(s);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return {t ? t : "", std::size_t(sqlite3_column_bytes(s, col))};
}

bool sameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path r = p;
    r += suffix;
    return r;
}

constexpr std::string_view kCompanions[] = {"-wal", "-shm"};

bool anyExists(const std::filesystem::path& p) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return true;
    for (auto suffix : kCompanions)
        if (std::filesystem::exists(std::filesystem::symlink_status(withSuffix(p, suffix), ec))) return true;
    return false;
}

// Renames the file and its companions to "<name>.corrupt-<stamp>[-N]"; returns the new name of the file,
// or empty (with `error` set) when it could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
    const std::filesystem::path base = withSuffix(file, ".corrupt-" + timestamp());
    std::filesystem::path target = base;
    for (int n = 1; anyExists(target); ++n) {
        target = base;
        target += "-";
        target += std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (auto suffix : kCompanions) {
        const auto companion = withSuffix(file, suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(companion, ec))) continue;
        std::filesystem::rename(companion, withSuffix(target, suffix), ec);
        // A stale -wal left beside the fresh file would be replayed into it: better gone than kept there.
        if (ec) std::filesystem::remove(companion, ec);
    }
    return target;
}

} // namespace

const char* prefTypeName(PrefType type) {
    switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
    }
    return "?";
}

struct PreferenceStore::Impl {
    FdCloser folderLock;  // first, so it is released after the database is closed
    std::filesystem::path file;
    std::string unsavedReason;
    std::filesystem::path recoveredFrom;
    Db db;  // null: the store lives in memory only
    Stmt begin, commit, rollback, upsert, erase, eraseAll;

    std::map<std::string, PrefValue, std::less<>> values;
    // What commit() has to write: the keys changed since the last commit (written from `values`, or
    // deleted when no longer there), after deleting every row when clearAll is set.
    std::set<std::string, std::less<>> dirty;
    bool clearAll = false;
    int failedCommits = 0;  // since the last commit that succeeded

    static std::unique_ptr<Impl> openFile(const std::filesystem::path& file, Sync sync, OpenFailure& failure);
    static std::unique_ptr<Impl> readBack(const std::filesystem::path& file);
    bool checkFile(bool& fresh, OpenFailure& failure);
    bool prepare(OpenFailure& failure);
    bool load(OpenFailure& failure);
    int writePending();

    const PrefValue* find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
    void markDirty(std::string_view key) {
        if (dirty.find(key) == dirty.end()) dirty.emplace(key);
    }
    void set(std::string_view key, PrefValue value) {
        auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(std::string(key), std::move(value));
        } else {
            if (sameValue(it->second, value)) return;
            it->second = std::move(value);
        }
        markDirty(key);
    }
};

std::unique_ptr<PreferenceStore::Impl> PreferenceStore::Impl::openFile(const std::filesystem::path& file, Sync sync,
                                                                      OpenFailure& failure) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        failure = {"cannot open: a folder is in its place", true};
        return nullptr;
    }
    // Opening a pipe would wait for a writer for ever, and moving aside what is not ours to move is worse.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        failure = {"cannot open: it is not a regular file (a pipe, socket or device)"};
        return nullptr;
    }
    // A companion SQLite cannot open makes it read through a private copy of the -shm and still create a
    // -wal; found first, the store is read without touching either.
    for (auto suffix : kCompanions) {
        const auto companion = withSuffix(file, suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(companion, ec))) continue;
        const int fd = ::open(companion.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            failure = {"cannot open its " + std::string(suffix) + " file: " + std::strerror(errno)};
            return nullptr;
        }
        ::close(fd);
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    impl->db.reset(raw);
    if (rc != SQLITE_OK) {
        failure = sqliteFailure(raw, rc, "cannot open", false);
        return nullptr;
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    // Another connection (a second game starting, a tool) holds locks only briefly: wait instead of failing.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite quietly opens a file it may not write read-only; every commit would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        failure = {"the file is read-only"};
        return nullptr;
    }
    // Until the file has passed its checks, closing must not checkpoint anything into it: a rejected
    // file is kept for inspection exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool fresh = false;
    if (!impl->checkFile(fresh, failure)) return nullptr;

    std::string journal;
    rc = query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { journal = columnText(s, 0); });
    if (rc != SQLITE_OK) {
        failure = sqliteFailure(db, rc, "cannot switch to WAL");
        return nullptr;
    }
    if (journal != "wal") {
        failure = {"cannot switch to WAL: the journal mode stays " + journal};
        return nullptr;
    }

    // synchronous does not persist in the file, so it is set on every open. NORMAL, because in WAL mode
    // a commit is then one write() into the -wal file and no fsync: a process crash (the game killed, an
    // abort) never loses a committed frame, as the kernel already holds the write. Only a power loss or
    // OS crash can roll back the last commits not yet on the disk, and even then the file stays
    // consistent and every frame stays whole. FULL adds an fsync to every commit: bench_prefs (one
    // changed key) measured NORMAL at p50 ~14 us, FULL at p50 ~120 us and p99 ~300 us, on every commit,
    // on the main thread, and a phone's flash syncs slower still. NORMAL pays its fsync at checkpoints
    // instead, whose cost grows with the unsynced -wal: at SQLite's default of 1000 pages that was a
    // ~10 ms hitch every 1000 commits; at 100 pages it is ~0.5-1 ms every 100 (NORMAL's p99 lands there).
    const std::string pragmas = std::string("PRAGMA synchronous=") + (sync == Sync::Full ? "FULL" : "NORMAL") +
                                "; PRAGMA wal_autocheckpoint=100";
    if ((rc = sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        failure = sqliteFailure(db, rc, "cannot set synchronous");
        return nullptr;
    }
    // Proves the store can be written now, rather than at the first frame's commit.
    if (!fresh && (rc = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        failure = sqliteFailure(db, rc, "cannot write to it");
        return nullptr;
    }
    if (fresh) {
        const std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateTable + "; PRAGMA application_id=" +
                                 std::to_string(kApplicationId) + "; PRAGMA user_version=" +
                                 std::to_string(kSchemaVersion) + "; COMMIT";
        if ((rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            failure = sqliteFailure(db, rc, "cannot create the table");
            return nullptr;
        }
    }
    if (!impl->prepare(failure) || !impl->load(failure)) return nullptr;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db, 0);  // a frame never waits; see kBusyTimeoutMs
    return impl;
}

// Integrity and schema: either an empty database (fresh = true) or exactly our table and marks.
bool PreferenceStore::Impl::checkFile(bool& fresh, OpenFailure& failure) {
    sqlite3* raw = db.get();
    std::string check;
    int rc = query(raw, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = columnText(s, 0);
    });
    if (rc != SQLITE_OK) {
        failure = sqliteFailure(raw, rc, "integrity check failed");
        return false;
    }
    if (check != "ok") {
        failure = {"integrity check failed: " + check, true};
        return false;
    }

    std::vector<std::string> objects;
    bool ours = false;
    rc = query(raw, "SELECT type, name, sql FROM sqlite_master", [&](sqlite3_stmt* s) {
        objects.push_back(columnText(s, 0) + " " + columnText(s, 1));
        ours = columnText(s, 0) == "table" && columnText(s, 1) == "prefs" && columnText(s, 2) == kCreateTable;
    });
    std::int64_t appId = 0, version = 0;
    if (rc == SQLITE_OK)
        rc = query(raw, "PRAGMA application_id", [&](sqlite3_stmt* s) { appId = sqlite3_column_int64(s, 0); });
    if (rc == SQLITE_OK)
        rc = query(raw, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int64(s, 0); });
    if (rc != SQLITE_OK) {
        failure = sqliteFailure(raw, rc, "cannot read the schema");
        return false;
    }
    fresh = objects.empty();
    if (fresh) return true;
    if (appId != kApplicationId || objects.size() != 1 || !ours) {
        std::string list;
        for (const auto& o : objects) list += (list.empty() ? "" : ", ") + o;
        failure = {"foreign schema (application_id " + std::to_string(appId) + "; " + list + ")", true};
        return false;
    }
    if (version != kSchemaVersion) {
        failure = {"unknown schema version " + std::to_string(version), true};
        return false;
    }
    return true;
}

bool PreferenceStore::Impl::prepare(OpenFailure& failure) {
    struct {
        Stmt& stmt;
        const char* sql;
    } const statements[] = {
        {begin, "BEGIN IMMEDIATE"},
        {commit, "COMMIT"},
        {rollback, "ROLLBACK"},
        {upsert, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {erase, "DELETE FROM prefs WHERE key = ?1"},
        {eraseAll, "DELETE FROM prefs"},
    };
    for (const auto& [stmt, sql] : statements) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        stmt.reset(s);
        if (rc != SQLITE_OK) {
            failure = sqliteFailure(db.get(), rc, "cannot prepare statements");
            return false;
        }
    }
    return true;
}

bool PreferenceStore::Impl::load(OpenFailure& failure) {
    int skipped = 0;
    const int rc = query(db.get(), "SELECT key, type, value FROM prefs", [&](sqlite3_stmt* s) {
        const int storage = sqlite3_column_type(s, 2);
        const std::int64_t number = sqlite3_column_int64(s, 2);
        std::optional<PrefValue> value;
        switch (sqlite3_column_int(s, 1)) {
        case kInt:
            if (storage == SQLITE_INTEGER && number == std::int32_t(number))
                value.emplace(std::in_place_index<0>, std::int32_t(number));
            break;
        case kFloat:
            if (storage == SQLITE_INTEGER && number == std::uint32_t(number))
                value.emplace(std::in_place_index<1>, std::bit_cast<float>(std::uint32_t(number)));
            break;
        case kString:
            if (storage == SQLITE_TEXT) value.emplace(std::in_place_index<2>, columnText(s, 2));
            break;
        }
        if (value)
            values.emplace(columnText(s, 0), std::move(*value));
        else
            ++skipped;
    });
    if (rc != SQLITE_OK) {
        failure = sqliteFailure(db.get(), rc, "cannot read the values");
        return false;
    }
    if (skipped > 0)
        Log::warning("prefs: " + file.string() + ": skipped " + std::to_string(skipped) +
                     " row(s) whose type and value do not match");
    return true;
}

int PreferenceStore::Impl::writePending() {
    int rc = run(begin.get());
    if (rc == SQLITE_OK && clearAll) rc = run(eraseAll.get());
    for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
        const std::string& key = *it;
        const PrefValue* value = find(key);
        sqlite3_stmt* s = value ? upsert.get() : erase.get();
        // Every text bound here lives in `dirty` or `values`, untouched until the statement has run.
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (value) {
            sqlite3_bind_int(s, 2, int(value->index()) + 1);
            if (auto* i = std::get_if<std::int32_t>(value)) {
                sqlite3_bind_int(s, 3, *i);
            } else if (auto* f = std::get_if<float>(value)) {
                sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f));
            } else {
                const auto& str = std::get<std::string>(*value);
                sqlite3_bind_text(s, 3, str.data(), int(str.size()), SQLITE_STATIC);
            }
        }
        rc = run(s);
    }
    if (rc == SQLITE_OK) rc = run(commit.get());
    return rc;
}

// The values of a file that cannot be written, read without touching it or its companions (immutable:
// no locks, no -wal or -shm), for a run that cannot save. Null when even that fails.
std::unique_ptr<PreferenceStore::Impl> PreferenceStore::Impl::readBack(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    sqlite3* raw = nullptr;
    const std::string uri = fileUri(file) + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    impl->db.reset(raw);
    bool fresh = false;
    OpenFailure failure;
    if (rc != SQLITE_OK || !impl->checkFile(fresh, failure) || (!fresh && !impl->load(failure))) return nullptr;
    impl->db.reset();
    return impl;
}

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PreferenceStore::~PreferenceStore() {
    if (current() == this) setCurrent(nullptr);
    if (impl_->db) sqlite3_busy_timeout(impl_->db.get(), kBusyTimeoutMs);  // the last chance to save
    commit();
}

std::unique_ptr<PreferenceStore> PreferenceStore::openInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::make_unique<Impl>()));
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::filesystem::path& file, Sync sync) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    OpenFailure failure;
    auto impl = Impl::openFile(file, sync, failure);
    std::filesystem::path recovered;
    if (!impl && failure.badFile && std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        std::string moveError;
        recovered = moveAside(file, moveError);
        if (recovered.empty()) {
            failure.reason += "; cannot move it aside: " + moveError;
        } else {
            Log::warning("prefs: " + file.string() + " is unusable (" + failure.reason + "); moved it to " +
                         recovered.string() + " and started a fresh store");
            impl = Impl::openFile(file, sync, failure);
        }
    }
    if (!impl && !failure.badFile) {
        impl = Impl::readBack(file);
        if (impl)
            Log::error("prefs: cannot save to " + file.string() + " (" + failure.reason + "); its " +
                       std::to_string(impl->values.size()) +
                       " value(s) are read for this run, but no change will be saved; the file is left as it is");
    }
    if (!impl) {
        Log::error("prefs: cannot keep preferences in " + file.string() + " (" + failure.reason +
                   "); they live in memory only and will not be saved");
        impl = std::make_unique<Impl>();
        impl->file = file;
    }
    if (!impl->db) impl->unsavedReason = failure.reason;
    impl->recoveredFrom = std::move(recovered);
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

std::int32_t PreferenceStore::getInt(std::string_view key, std::int32_t def) const {
    const PrefValue* v = impl_->find(key);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : def;
}

float PreferenceStore::getFloat(std::string_view key, float def) const {
    const PrefValue* v = impl_->find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : def;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view def) const {
    const PrefValue* v = impl_->find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(def);
}

bool PreferenceStore::hasKey(std::string_view key) const { return impl_->find(key) != nullptr; }

void PreferenceStore::setInt(std::string_view key, std::int32_t value) {
    impl_->set(key, PrefValue(std::in_place_index<0>, value));
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    impl_->set(key, PrefValue(std::in_place_index<1>, value));
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    impl_->set(key, PrefValue(std::in_place_index<2>, value));
}

void PreferenceStore::deleteKey(std::string_view key) {
    // A key missing from memory is missing from the file too, or its deletion is already queued.
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return;
    impl_->values.erase(it);
    impl_->markDirty(key);
}

void PreferenceStore::deleteAll() {
    if (impl_->values.empty()) return;
    impl_->values.clear();
    impl_->dirty.clear();
    impl_->clearAll = true;
}

std::vector<PrefEntry> PreferenceStore::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values) out.push_back({key, value});
    return out;
}

bool PreferenceStore::hasPendingChanges() const { return impl_->clearAll || !impl_->dirty.empty(); }

bool PreferenceStore::commit() {
    Impl& m = *impl_;
    if (!hasPendingChanges()) return true;
    if (m.db) {
        const int rc = m.writePending();
        if (rc != SQLITE_OK) {
            std::string message = sqlite3_errmsg(m.db.get());
            if (!sqlite3_get_autocommit(m.db.get())) run(m.rollback.get());
            // Logged once per run of failures: a full disk must not flood the log at frame rate.
            if (m.failedCommits++ == 0)
                Log::error("prefs: cannot save " + m.file.string() + " (" + message + "); keeping " +
                           std::to_string(m.dirty.size() + (m.clearAll ? 1 : 0)) +
                           " change(s) queued for the next commit");
            return false;
        }
        if (m.failedCommits > 0)
            Log::info("prefs: saved " + m.file.string() + " after " + std::to_string(m.failedCommits) +
                      " failed commit(s)");
        m.failedCommits = 0;
    }
    m.dirty.clear();
    m.clearAll = false;
    return true;
}

const std::filesystem::path& PreferenceStore::path() const { return impl_->file; }
bool PreferenceStore::persistent() const { return impl_->db != nullptr; }
const std::filesystem::path& PreferenceStore::recoveredFrom() const { return impl_->recoveredFrom; }
const std::string& PreferenceStore::unsavedReason() const { return impl_->unsavedReason; }

std::unique_ptr<PreferenceStore> PreferenceStore::openExclusive(const std::filesystem::path& file, std::string& err,
                                                                Sync sync) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    FdCloser lock{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (lock.fd < 0) {
        err = "cannot use the data folder \"" + folder.string() + "\": " + std::strerror(errno);
        return nullptr;
    }
    // flock, not fcntl locks: these belong to the open folder, so a second open in this process conflicts
    // too, and the kernel drops them when the process ends however it ends.
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno == EWOULDBLOCK
                  ? "the data folder \"" + folder.string() + "\" is in use by another running game; one game at a time may use it"
                  : "cannot lock the data folder \"" + folder.string() + "\": " + std::strerror(errno);
        return nullptr;
    }
    auto store = open(file, sync);
    std::swap(store->impl_->folderLock.fd, lock.fd);
    return store;
}

namespace {
PreferenceStore* g_current = nullptr;
}
PreferenceStore* PreferenceStore::current() { return g_current; }
void PreferenceStore::setCurrent(PreferenceStore* store) { g_current = store; }

} // namespace engine
