// A frame's writes are saved whole or not at all: across a process killed before or in the middle of a
// commit, and across commits that fail (the file locked by another writer, writes refused by the OS).
// Runs as root too: the failures come from a held lock and RLIMIT_FSIZE, which bind root as well.
#include "engine/prefs/preference_store.hpp"
#include "prefs_test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

using engine::Log;
using engine::PreferenceStore;
using prefs_test::countLog;
using prefs_test::runInChild;
using prefs_test::TempDir;

namespace {

void writeFrameOne(PreferenceStore& store) {
    store.setInt("Cash", 1000);
    store.setInt("Bus 0", 1);
    store.setFloat("Music", 0.5f);
}

// Cash taken, a vehicle owned and chosen, a large customisation blob: several keys and several pages.
void writeFrameTwo(PreferenceStore& store) {
    store.setInt("Cash", 250);
    store.setInt("Bus 3", 1);
    store.setInt("CurrentVehicle", 3);
    for (int i = 0; i < 6; ++i) store.setString("Paint " + std::to_string(i), std::string(3000, char('a' + i)));
}

void expectFrameOneOnly(const std::filesystem::path& file) {
    auto store = PreferenceStore::open(file);
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(store->getInt("Cash"), 1000);
    EXPECT_EQ(store->getInt("Bus 0"), 1);
    EXPECT_EQ(store->getFloat("Music"), 0.5f);
    EXPECT_FALSE(store->hasKey("Bus 3"));
    EXPECT_FALSE(store->hasKey("CurrentVehicle"));
    EXPECT_FALSE(store->hasKey("Paint 0"));
    EXPECT_EQ(store->entries().size(), 3u);
}

TEST(PreferenceStoreDurability, AProcessKilledBeforeCommitKeepsTheLastFrameWhole) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    const int status = runInChild([&] {
        auto store = PreferenceStore::open(file);
        writeFrameOne(*store);
        CHILD_CHECK(store->commit());
        writeFrameTwo(*store);
        raise(SIGKILL);
        return 2;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    expectFrameOneOnly(file);
}

TEST(PreferenceStoreDurability, AProcessKilledInsideCommitKeepsTheLastFrameWhole) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    const auto wal = dir / "prefs.db-wal";
    const auto walSizeFile = dir / "wal-size";
    // The child dies in the middle of writing frame 2 into the -wal: the file size limit lets the first
    // page of the commit through, and the next write past it raises SIGXFSZ, which kills the process.
    const int status = runInChild([&] {
        auto store = PreferenceStore::open(file);
        writeFrameOne(*store);
        CHILD_CHECK(store->commit());
        writeFrameTwo(*store);
        const auto walSize = std::filesystem::file_size(wal);
        std::ofstream(walSizeFile) << walSize;
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = walSize + 4096 + 24 + 100;  // one WAL frame (header + page) and a little more
        CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        signal(SIGXFSZ, SIG_DFL);
        store->commit();
        return 3;  // not reached: the commit must have died
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
    std::uintmax_t walSizeBefore = 0;
    std::ifstream(walSizeFile) >> walSizeBefore;
    ASSERT_GT(walSizeBefore, 0u);
    EXPECT_GT(std::filesystem::file_size(wal), walSizeBefore) << "part of frame 2 reached the -wal";
    expectFrameOneOnly(file);
}

struct RawDb {
    explicit RawDb(const std::filesystem::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

TEST(PreferenceStoreDurability, ACommitBlockedByAnotherWriterKeepsItsChangesQueued) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    auto store = PreferenceStore::open(file);
    writeFrameOne(*store);
    ASSERT_TRUE(store->commit());

    RawDb other(file);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock
    Log::clearRecent();
    writeFrameTwo(*store);
    EXPECT_FALSE(store->commit());
    EXPECT_FALSE(store->commit());  // the next frame tries again, and fails again
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_EQ(store->getInt("Cash"), 250);
    EXPECT_EQ(countLog("E: ", {"cannot save", file.string(), "locked", "queued"}), 1) << "one error per run of failures";
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);

    store->setInt("Bus 4", 1);  // a later frame's change joins the queue
    EXPECT_TRUE(store->commit());
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_EQ(countLog("I: ", {"saved", "after 2 failed"}), 1);
    store.reset();

    store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("Cash"), 250);
    EXPECT_EQ(store->getInt("Bus 3"), 1);
    EXPECT_EQ(store->getInt("Bus 4"), 1);
    EXPECT_EQ(store->getString("Paint 5"), std::string(3000, 'f'));
}

TEST(PreferenceStoreDurability, ACommitWhoseWritesFailKeepsItsChangesQueued) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    // In a child, as the file size limit covers every file the process writes.
    const int status = runInChild([&] {
        auto store = PreferenceStore::open(file);
        writeFrameOne(*store);
        CHILD_CHECK(store->commit());
        signal(SIGXFSZ, SIG_IGN);  // writes past the limit now fail with EFBIG instead of killing
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tiny = saved;
        tiny.rlim_cur = 1;
        CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
        Log::clearRecent();
        writeFrameTwo(*store);
        CHILD_CHECK(!store->commit());
        CHILD_CHECK(store->hasPendingChanges());
        CHILD_CHECK(store->getInt("Cash") == 250);
        CHILD_CHECK(countLog("E: ", {"cannot save", file.string()}) == 1);
        CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &saved) == 0);
        {
            auto onDisk = PreferenceStore::open(file);  // what the failed commit left in the file
            CHILD_CHECK(onDisk->recoveredFrom().empty());
            CHILD_CHECK(onDisk->getInt("Cash") == 1000);
            CHILD_CHECK(!onDisk->hasKey("Bus 3"));
        }
        CHILD_CHECK(store->commit());
        CHILD_CHECK(!store->hasPendingChanges());
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("Cash"), 250);
    EXPECT_EQ(store->getInt("Bus 3"), 1);
    EXPECT_EQ(store->getString("Paint 0"), std::string(3000, 'a'));
}

// Two games started together on an empty folder: the one that finds the other creating the table waits
// for it instead of falling back to a store in memory.
TEST(PreferenceStoreDurability, OpeningWaitsForAnotherWritersLock) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    RawDb other(file);
    ASSERT_EQ(other.exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.exec("ROLLBACK");
    });
    auto store = PreferenceStore::open(file);
    release.join();
    EXPECT_TRUE(store->persistent()) << store->unsavedReason();
    store->setInt("Cash", 7);
    EXPECT_TRUE(store->commit());
}

TEST(PreferenceStoreDurability, OneGameAtATimeUsesADataFolder) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    std::string err;
    auto first = PreferenceStore::openExclusive(file, err);
    ASSERT_TRUE(first) << err;
    first->setInt("Cash", 5);
    // A second game in another process is refused, naming the folder, and changes nothing.
    const int status = prefs_test::runInChild([&] {
        std::string why;
        auto second = PreferenceStore::openExclusive(file, why);
        CHILD_CHECK(!second);
        CHILD_CHECK(why.find("\"" + dir.path().string() + "\" is in use by another running game") != std::string::npos);
        return 0;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(PreferenceStore::openExclusive(file, err)) << "a second open in this process is refused too";
    first.reset();
    auto again = PreferenceStore::openExclusive(file, err);
    ASSERT_TRUE(again) << "the lock ends with the store: " << err;
    EXPECT_EQ(again->getInt("Cash"), 5);
}

} // namespace
