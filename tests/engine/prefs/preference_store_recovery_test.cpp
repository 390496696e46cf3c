// Opening never fails: an unusable file is moved aside (kept for inspection) and a fresh store takes its
// place; where no store can be made at all, the store lives in memory.
#include "engine/prefs/preference_store.hpp"
#include "prefs_test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <map>
#include <regex>

using engine::Log;
using engine::PreferenceStore;
using prefs_test::countLog;
using prefs_test::readFile;
using prefs_test::TempDir;
using prefs_test::writeFile;

namespace {

// Plants a damaged, foreign, unwritable or odd file in a temporary folder, opens a store on it and
// checks that three accounts agree: what the store reports, what it logged and what is left on
// disk. Content that must make way goes through expectRecovered, which opens, saves and reopens in
// the same place and returns the moved path so a test can compare what was kept. Content that must
// stay put is checked in place, with folderContents comparing the folder before and after. The
// recent log is cleared just before an open whose messages are counted. Setup stores live in inner
// blocks, so they are closed and saved before the file is altered from outside.
void exec(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Opens `file`, expects it to have been moved aside with the warning naming it and `reason`, and that
// the fresh store works and persists. Returns where the old file went.
std::filesystem::path expectRecovered(const std::filesystem::path& file, std::string_view reason) {
    // The count below has to be exactly one, so messages left by the setup or an earlier case must
    // go first.
    Log::clearRecent();
    auto store = PreferenceStore::open(file);
    const auto moved = store->recoveredFrom();
    EXPECT_FALSE(moved.empty());
    // The whole name must match: the original name, ".corrupt-", eight digits, six digits, and a
    // counter that appears only when the plain name was taken.
    EXPECT_TRUE(std::regex_match(moved.filename().string(),
                                 std::regex(file.filename().string() + R"(\.corrupt-\d{8}-\d{6}(-\d+)?)")))
        << moved;
    EXPECT_EQ(moved.parent_path(), file.parent_path());
    EXPECT_EQ(countLog("W: ", {file.string(), reason, moved.string()}), 1) << "warning naming file and reason";
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->entries().empty());
    store->setInt("Cash", 42);
    EXPECT_TRUE(store->commit());
    // The old store must be gone before the reopen. Assignment alone would open the second store
    // first, because the right side is evaluated before the old pointer is released.
    store.reset();
    store = PreferenceStore::open(file);
    // A second recovery here would mean that the replacement store is itself rejected, and every
    // start would then lose the values of the last one.
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(store->getInt("Cash"), 42);
    return moved;
}

TEST(PreferenceStoreRecovery, GarbageBytesAreMovedAsideWithTheirCompanions) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    std::string garbage;
    // The 300 lines come to 7990 bytes, well past SQLite's 100-byte header, so the file is refused
    // for its content and not for being short.
    for (int i = 0; i < 300; ++i) garbage += "this is not a database " + std::to_string(i) + "\n";
    writeFile(file, garbage);
    // SQLite finds these companions by name alone. Left behind, they would sit beside the new
    // prefs.db as if they belonged to it.
    writeFile(dir / "prefs.db-wal", "stale wal");
    writeFile(dir / "prefs.db-shm", "stale shm");

    const auto moved = expectRecovered(file, "not a database");
    EXPECT_EQ(readFile(moved), garbage) << "the old file is kept exactly as found";
    EXPECT_EQ(readFile(moved.string() + "-wal"), "stale wal");
    // The -shm is only SQLite's index of the -wal, which SQLite rebuilt while reading: it moves along.
    EXPECT_TRUE(std::filesystem::exists(moved.string() + "-shm"));
}

TEST(PreferenceStoreRecovery, ATruncatedDatabaseIsMovedAside) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        // 400 values of 200 bytes are 80,000 bytes, which puts the file above the 65,536 bytes (16
        // pages of 4096) required below.
        for (int i = 0; i < 400; ++i) store->setString("key " + std::to_string(i), std::string(200, 'v'));
        ASSERT_TRUE(store->commit());
    }  // closing checkpoints everything into the main file
    // With a -wal still present, pages cut from the main file could be read from there instead,
    // and the truncation would prove nothing.
    ASSERT_FALSE(std::filesystem::exists(dir / "prefs.db-wal"));
    const auto size = std::filesystem::file_size(file);
    ASSERT_GT(size, 16 * 4096u);
    // The extra 1000 bytes put the cut inside a page: a file of 98,304 bytes becomes 50,152, which
    // is 12 whole pages of 4096 and 1000 bytes. The header survives, so the file still looks like
    // a database and only the deeper check can reject it.
    std::filesystem::resize_file(file, size / 2 + 1000);

    const auto moved = expectRecovered(file, "integrity check failed");
    EXPECT_EQ(std::filesystem::file_size(moved), size / 2 + 1000);
}

TEST(PreferenceStoreRecovery, AFileCutInsideItsHeaderIsMovedAside) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("Cash", 1);
    }
    // SQLite's header is 100 bytes and starts with a 16-byte signature. Cutting at 60 keeps the
    // signature but loses the rest, hence a different reason than for garbage bytes.
    std::filesystem::resize_file(file, 60);
    expectRecovered(file, "integrity check failed");
}

TEST(PreferenceStoreRecovery, ADatabaseOfAnotherProgramIsMovedAsideUntouched) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    exec(file, "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users(name) VALUES('ann')");
    // Taken before the store sees the file. Even switching the database to WAL mode would change
    // its header, so equal bytes later show that the check came before any such setup.
    const auto bytes = readFile(file);

    const auto moved = expectRecovered(file, "foreign schema");
    EXPECT_EQ(readFile(moved), bytes);
}

TEST(PreferenceStoreRecovery, ATableOfOurNameWithoutOurMarkIsForeign) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    // The table has the name the store uses, but the name alone must not be enough for its rows to
    // be taken as preferences.
    exec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES('Cash', 'lots')");
    expectRecovered(file, "foreign schema");
}

TEST(PreferenceStoreRecovery, AnotherSchemaVersionIsMovedAside) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("Cash", 1);
    }
    // Only the version number in the header changes. The rows stay readable, yet a store of
    // another version must not be interpreted or overwritten.
    exec(file, "PRAGMA user_version=7");
    expectRecovered(file, "schema version 7");
}

TEST(PreferenceStoreRecovery, AFolderInPlaceOfTheFileIsMovedAside) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    std::filesystem::create_directory(file);
    const auto moved = expectRecovered(file, "cannot open");
    // The folder itself is renamed, so whatever it holds would travel with it.
    EXPECT_TRUE(std::filesystem::is_directory(moved));
}

TEST(PreferenceStoreRecovery, ATakenNameGetsACounter) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    writeFile(file, std::string(1000, 'x'));
    // Take the names of this second and the next, so the move aside meets a taken name either way.
    const std::time_t now = std::time(nullptr);
    // The open may fall just after the clock ticks over. With both stamps taken, the plain name is
    // occupied whether the move happens in this second or the next, and the counter starts at 1 in
    // either case.
    for (std::time_t t : {now, now + 1}) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        writeFile(file.string() + ".corrupt-" + stamp, "earlier");
    }
    const auto moved = expectRecovered(file, "not a database");
    // A plain stamp ends in a dash and six digits, so "-1" at the end can only be the counter.
    EXPECT_TRUE(moved.string().ends_with("-1")) << moved;
    EXPECT_EQ(readFile(moved), std::string(1000, 'x'));
}

TEST(PreferenceStoreRecovery, AnEmptyFileBecomesAStoreWithoutRecovery) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    // SQLite treats a file of zero bytes as a new, empty database, so there is nothing to keep and
    // no reason to warn.
    writeFile(file, "");
    Log::clearRecent();
    auto store = PreferenceStore::open(file);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(countLog("W: ", {}), 0);
    store->setInt("Cash", 9);
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(PreferenceStore::open(file)->getInt("Cash"), 9);
}

TEST(PreferenceStoreRecovery, RowsThatDoNotMatchTheirTypeAreSkipped) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("Cash", 5);
    }
    // One row has a type number the store does not accept, one holds text under type 1, and one
    // exceeds the 32-bit maximum of 2,147,483,647. Cut to 32 bits, 5,000,000,000 would silently
    // read as 705,032,704.
    exec(file, "INSERT INTO prefs VALUES('odd type', 9, 1), ('int as text', 1, 'x'), ('too big', 1, 5000000000)");
    Log::clearRecent();
    auto store = PreferenceStore::open(file);
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(store->getInt("Cash"), 5);
    EXPECT_FALSE(store->hasKey("odd type"));
    EXPECT_FALSE(store->hasKey("int as text"));
    EXPECT_FALSE(store->hasKey("too big"));
    // The three rows share one warning that carries their count.
    EXPECT_EQ(countLog("W: ", {file.string(), "skipped 3"}), 1);
}

TEST(PreferenceStoreRecovery, WhereNoStoreCanBeMadeItLivesInMemory) {
    TempDir dir;
    prefs_test::writeFile(dir / "not-a-folder", "a regular file");
    // The parent is a regular file, so the folder cannot be created, and there is no file to move
    // aside either.
    const auto file = dir / "not-a-folder/prefs.db";
    Log::clearRecent();
    auto store = PreferenceStore::open(file);
    EXPECT_FALSE(store->persistent());
    // The fallback keeps the path that was asked for, unlike a store from openInMemory, whose path
    // is empty.
    EXPECT_EQ(store->path(), file);
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(countLog("E: ", {file.string(), "memory only"}), 1);
    store->setInt("Cash", 3);
    EXPECT_EQ(store->getInt("Cash"), 3);
    // Commit reports success although nothing reaches the disk, so callers do not see a failure on
    // every frame.
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(readFile(dir / "not-a-folder"), "a regular file");
}

// A store that cannot be written but is not itself damaged keeps its file, and everything beside it,
// exactly as found: the values are read for the run and the error says why nothing is saved.
// Each name in the folder with a digest of its bytes (or what it is when it is not a file).
std::map<std::string, std::string> folderContents(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // The link itself is examined, not its target. The type also decides whether the bytes are
        // read at all, as reading a folder or a pipe as a file would fail or block.
        const auto s = e.symlink_status();
        out[e.path().filename().string()] =
            std::filesystem::is_regular_file(s) ? std::to_string(std::hash<std::string>{}(readFile(e.path())))
            : std::filesystem::is_directory(s)  ? "<folder>"
                                                : "<other>";
    }
    return out;
}

// Makes `file` unwritable even for root (the immutable attribute), or with its mode for anyone else.
// False when this file system cannot.
bool makeReadOnly(const std::filesystem::path& file, bool on) {
    // Mode bits do not stop root from writing, so this branch is used only for other users.
    if (geteuid() != 0) return chmod(file.c_str(), on ? 0444 : 0644) == 0;
    // Read access is enough to change the attribute, and an immutable file could not be opened for
    // writing when it is time to undo it.
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only the one bit changes and the file's other attributes are kept. If reading them failed,
    // the write below is skipped, as it would replace them with a guess.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST(PreferenceStoreRecovery, AStoreThatCannotBeWrittenIsReadAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<bool(const std::filesystem::path&)> spoil;  // false: cannot be set up here
        const char* reason;
        std::function<void(const std::filesystem::path&)> undo;
    };
    // The two folder cases rely on the setup store having closed and removed its companions:
    // create_directory returns false when the name is already taken.
    const Case cases[] = {
        {"wal is a folder", [](auto& f) { return std::filesystem::create_directory(f.string() + "-wal"); },
         "cannot open its -wal file", nullptr},
        {"shm is a folder", [](auto& f) { return std::filesystem::create_directory(f.string() + "-shm"); },
         "cannot open its -shm file", nullptr},
        {"read-only file", [](auto& f) { return makeReadOnly(f, true); }, "read-only",
         [](auto& f) { makeReadOnly(f, false); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir / "prefs.db";
        {
            auto store = PreferenceStore::open(file);
            store->setInt("Cash", 42);
            store->setString("Name", "ann");
        }
        if (!c.spoil(file)) {
            ADD_FAILURE() << c.name << ": cannot set up the fixture on this file system";
            continue;
        }
        // Taken after the spoiling, so the comparison covers only what the store does.
        const auto before = folderContents(dir.path());
        Log::clearRecent();
        {
            auto store = PreferenceStore::open(file);
            EXPECT_TRUE(store->recoveredFrom().empty()) << c.name;
            EXPECT_FALSE(store->persistent()) << c.name;
            EXPECT_NE(store->unsavedReason().find(c.reason), std::string::npos) << c.name << ": " << store->unsavedReason();
            EXPECT_EQ(store->getInt("Cash"), 42) << c.name << ": the progress stays readable";
            EXPECT_EQ(store->getString("Name"), "ann") << c.name;
            EXPECT_EQ(countLog("E: ", {"cannot save", file.string(), c.reason}), 1) << c.name << ": said at open";
            store->setInt("Cash", 50);
            EXPECT_TRUE(store->commit());
            EXPECT_EQ(store->getInt("Cash"), 50);
        }
        // Checked once the store is destroyed, so a write made by its destructor would show up
        // too.
        EXPECT_EQ(folderContents(dir.path()), before) << c.name << ": no file touched";
        // An immutable file cannot be deleted even by root, so the attribute must be cleared
        // before TempDir goes away.
        if (c.undo) c.undo(file);
        // Still 42: the 50 set above lived only in memory.
        EXPECT_EQ(PreferenceStore::open(file)->getInt("Cash"), 42) << c.name;
    }
}

TEST(PreferenceStoreRecovery, APipeInPlaceOfTheFileIsRefusedNotMoved) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    // Opening a pipe for reading normally blocks until a writer appears, so a store that tried to
    // read it could hang the test.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    Log::clearRecent();
    auto store = PreferenceStore::open(file);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(countLog("E: ", {file.string(), "not a regular file", "memory only"}), 1);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    // The one entry is the pipe: no moved copy, no -wal and no -shm, even while the store is still
    // open.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing moved or made";
}

} // namespace
