// Values, types, defaults, persistence across a reopen and the queue of changes.
#include "engine/prefs/preference_store.hpp"
#include "prefs_test_support.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using engine::PreferenceStore;
using engine::PrefType;
using prefs_test::TempDir;

namespace {

// Sets, reads, deletes and commits preferences, checking them at two levels: the values a store
// gives back at once, and those a later store reads from the same file. Inner blocks end the first
// store's life before the reopen, so the second has only the file to go by. The pending flag links
// the two levels: a real change raises it and a successful commit clears it. Rules that do not
// depend on a file use a store in memory. Where exact floats matter they are compared by bit
// pattern, since == takes -0.0 for 0.0 and never finds a NaN equal to itself.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(PreferenceStore, MissingKeysReadAsTheDefaults) {
    TempDir dir;
    auto store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_FALSE(store->hasKey("Cash"));
    EXPECT_EQ(store->getInt("Cash"), 0);
    EXPECT_EQ(store->getFloat("Music"), 0.0f);
    EXPECT_EQ(store->getString("Name"), "");
    EXPECT_EQ(store->getInt("Cash", 1000), 1000);
    EXPECT_EQ(store->getFloat("Music", 0.5f), 0.5f);
    EXPECT_EQ(store->getString("Name", "Driver"), "Driver");
    // Reading with a default must not create the key, or a mere look-up would later be saved as a
    // value.
    EXPECT_TRUE(store->entries().empty());
    EXPECT_FALSE(store->hasPendingChanges());
}

TEST(PreferenceStore, AKeyOfAnotherTypeReadsAsTheDefault) {
    auto store = PreferenceStore::openInMemory();
    store->setInt("Cash", 5);
    store->setFloat("Music", 0.25f);
    store->setString("Name", "Ann");
    // There is no conversion between types: 5 is not read as 5.0. The defaults here differ from
    // the converted values, so a silent conversion would be noticed.
    EXPECT_EQ(store->getFloat("Cash", 1.5f), 1.5f);
    EXPECT_EQ(store->getString("Cash", "none"), "none");
    EXPECT_EQ(store->getInt("Music", 7), 7);
    EXPECT_EQ(store->getString("Music"), "");
    EXPECT_EQ(store->getInt("Name", -1), -1);
    EXPECT_EQ(store->getFloat("Name"), 0.0f);
    // Reads of the wrong type leave the stored value in place.
    EXPECT_TRUE(store->hasKey("Cash"));
}

TEST(PreferenceStore, ASetOfAnotherTypeReplacesValueAndTypeAlsoAfterReopen) {
    TempDir dir;
    {
        auto store = PreferenceStore::open(dir / "prefs.db");
        store->setInt("k", 12);
        ASSERT_TRUE(store->commit());
        store->setString("k", "twelve");
        // The number is gone as soon as the string is set, before any commit.
        EXPECT_EQ(store->getInt("k", -1), -1);
        EXPECT_EQ(store->getString("k"), "twelve");
        ASSERT_TRUE(store->commit());
    }
    auto store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_EQ(store->getInt("k", -1), -1);
    EXPECT_EQ(store->getString("k"), "twelve");
    // One entry means that the key's row was replaced. A second row for the same key would leave
    // its type to the order of loading.
    ASSERT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(store->entries()[0].type(), PrefType::String);

    store->setFloat("k", 12.5f);
    ASSERT_TRUE(store->commit());
    // The new store opens while the old one is still alive, so it sees 12.5 only because of the
    // commit above, not because of the old store's destructor.
    store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_EQ(store->getString("k", "gone"), "gone");
    EXPECT_EQ(store->getFloat("k"), 12.5f);
}

TEST(PreferenceStore, ValuesSurviveAReopenExactly) {
    TempDir dir;
    // A quiet NaN with 0x012345 in its low bits. Going through decimal text would keep "NaN" at
    // best and lose those bits.
    const float nanWithPayload = std::bit_cast<float>(0x7fc12345u);
    // The smallest positive float, 2 to the power of -149, becomes zero if it is rounded to a few
    // decimals or flushed on the way.
    const float denormal = std::numeric_limits<float>::denorm_min();
    const std::string unicode = "Grüße, 日本語, Привет, 🚗💨";
    // If keys or values were pasted into the SQL text, this quote would end the literal early. It
    // is used as both key and value below.
    const std::string nasty = "a'); DROP TABLE x;--";
    const std::string quotes = "\"double\" 'single' `back` ; -- /* */ %_\\";
    // The length 10 counts the NUL: 3 + 1 + 6. Without it the constructor would stop at the NUL
    // and keep only "nul".
    const std::string withNul("nul\0inside", 10);
    {
        auto store = PreferenceStore::open(dir / "prefs.db");
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->path(), dir / "prefs.db");
        store->setInt("min", std::numeric_limits<std::int32_t>::min());
        store->setInt("max", std::numeric_limits<std::int32_t>::max());
        store->setInt("zero", 0);
        store->setFloat("tenth", 0.1f);
        store->setFloat("negzero", -0.0f);
        store->setFloat("denormal", denormal);
        store->setFloat("inf", -std::numeric_limits<float>::infinity());
        store->setFloat("nan", nanWithPayload);
        store->setFloat("big", std::numeric_limits<float>::max());
        store->setString("unicode", unicode);
        store->setString("empty", "");
        store->setString(unicode, "unicode key");
        store->setString(nasty, nasty);
        store->setString(quotes, quotes);
        store->setString(withNul, withNul);
        store->setString("prefs", "a key named after the table");
        ASSERT_TRUE(store->commit());
    }
    auto store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_TRUE(store->recoveredFrom().empty());
    EXPECT_EQ(store->getInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store->getInt("max"), std::numeric_limits<std::int32_t>::max());
    // A stored 0 and a missing key both read as 0 by default, so only hasKey can tell them apart.
    EXPECT_TRUE(store->hasKey("zero"));
    EXPECT_EQ(bits(store->getFloat("tenth")), bits(0.1f));
    EXPECT_EQ(bits(store->getFloat("negzero")), bits(-0.0f));
    EXPECT_EQ(bits(store->getFloat("denormal")), bits(denormal));
    EXPECT_EQ(bits(store->getFloat("inf")), bits(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(bits(store->getFloat("nan")), 0x7fc12345u);
    EXPECT_EQ(bits(store->getFloat("big")), bits(std::numeric_limits<float>::max()));
    EXPECT_EQ(store->getString("unicode"), unicode);
    EXPECT_TRUE(store->hasKey("empty"));
    // The default "x" shows that a stored empty string counts as a value and is not mistaken for a
    // missing one.
    EXPECT_EQ(store->getString("empty", "x"), "");
    EXPECT_EQ(store->getString(unicode), "unicode key");
    EXPECT_EQ(store->getString(nasty), nasty);
    EXPECT_EQ(store->getString(quotes), quotes);
    EXPECT_EQ(store->getString(withNul), withNul);
    // A key cut at its NUL byte would turn up under this shorter name.
    EXPECT_FALSE(store->hasKey("nul"));
    EXPECT_EQ(store->getString("prefs"), "a key named after the table");
    // Three ints, six floats and seven strings. A lower count would mean that two keys had been
    // merged or a row skipped on loading.
    EXPECT_EQ(store->entries().size(), 16u);
}

TEST(PreferenceStore, DeleteKeyAndDeleteAllArePersisted) {
    TempDir dir;
    {
        auto store = PreferenceStore::open(dir / "prefs.db");
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setInt("c", 3);
        ASSERT_TRUE(store->commit());
        // Deletions are queued like writes: the key vanishes from memory here and from the file at
        // the next commit.
        store->deleteKey("b");
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_EQ(store->getInt("b", -1), -1);
        ASSERT_TRUE(store->commit());
    }
    {
        auto store = PreferenceStore::open(dir / "prefs.db");
        EXPECT_EQ(store->getInt("a"), 1);
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_EQ(store->getInt("c"), 3);
        // In one frame: everything deleted, then one key written again and one new.
        store->deleteAll();
        EXPECT_TRUE(store->entries().empty());
        // The order within the frame must survive the commit: "c" goes from 3 to deleted to 30. If
        // the deletion were applied last, "c" and "d" would both be lost.
        store->setInt("c", 30);
        store->setString("d", "new");
        ASSERT_TRUE(store->commit());
    }
    {
        auto store = PreferenceStore::open(dir / "prefs.db");
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_EQ(store->getInt("c"), 30);
        EXPECT_EQ(store->getString("d"), "new");
        // Only "c" and "d" remain, so "a" was really deleted from the file and not just hidden in
        // the previous store.
        EXPECT_EQ(store->entries().size(), 2u);
        store->deleteAll();
        ASSERT_TRUE(store->commit());
    }
    auto store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_TRUE(store->entries().empty());
}

TEST(PreferenceStore, WritesAreQueuedUntilCommit) {
    TempDir dir;
    auto store = PreferenceStore::open(dir / "prefs.db");
    store->setInt("Cash", 1000);
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_EQ(store->getInt("Cash"), 1000);  // read back at once, before any commit
    EXPECT_TRUE(store->commit());
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_TRUE(store->commit());  // nothing queued: nothing to do

    store->setInt("Cash", 1000);  // the value it already holds
    // A set is compared with the value held, so code that writes the same value every frame causes
    // no disk work.
    EXPECT_FALSE(store->hasPendingChanges());
    store->deleteKey("missing");
    EXPECT_FALSE(store->hasPendingChanges());
    store->setFloat("Music", 0.5f);
    store->setFloat("Music", 0.5f);
    // The second, equal set adds nothing, but it must not cancel the first, which is still
    // unsaved.
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_TRUE(store->commit());
    store->deleteKey("Music");
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_TRUE(store->commit());
    store->deleteAll();
    // Deleting everything counts as a change only because "Cash" is still there. The same call on
    // the empty store below queues nothing.
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_TRUE(store->commit());
    store->deleteAll();  // already empty
    EXPECT_FALSE(store->hasPendingChanges());
}

TEST(PreferenceStore, EntriesAreSortedByKeyWithTypeAndValue) {
    auto store = PreferenceStore::openInMemory();
    // The keys are set in an order that is not alphabetical, so the sorted result cannot come from
    // insertion order.
    store->setFloat("Music", 0.5f);
    store->setInt("Cash", 1000);
    store->setString("Bus 1", "x");
    const auto entries = store->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Bus 1");
    EXPECT_EQ(entries[0].type(), PrefType::String);
    // std::get throws when the variant holds another type, so this also proves that type() agrees
    // with the value actually held.
    EXPECT_EQ(std::get<std::string>(entries[0].value), "x");
    EXPECT_EQ(entries[1].key, "Cash");
    EXPECT_EQ(entries[1].type(), PrefType::Int);
    EXPECT_EQ(std::get<std::int32_t>(entries[1].value), 1000);
    EXPECT_EQ(entries[2].key, "Music");
    EXPECT_EQ(entries[2].type(), PrefType::Float);
    EXPECT_EQ(std::get<float>(entries[2].value), 0.5f);
    EXPECT_STREQ(engine::prefTypeName(PrefType::Int), "int");
    EXPECT_STREQ(engine::prefTypeName(PrefType::Float), "float");
    EXPECT_STREQ(engine::prefTypeName(PrefType::String), "string");
}

TEST(PreferenceStore, InMemoryStoreKeepsValuesAndSavesNothing) {
    auto store = PreferenceStore::openInMemory();
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->path().empty());
    store->setInt("Cash", 3);
    EXPECT_TRUE(store->commit());
    // Commit empties the queue even without a file. Otherwise a store in memory would look unsaved
    // for ever.
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_EQ(store->getInt("Cash"), 3);
}

TEST(PreferenceStore, TheDestructorCommitsWhatIsQueued) {
    TempDir dir;
    // The store is a temporary that dies at the end of this statement, so its destructor is the
    // only thing that can save the 77.
    PreferenceStore::open(dir / "prefs.db")->setInt("Cash", 77);
    EXPECT_EQ(PreferenceStore::open(dir / "prefs.db")->getInt("Cash"), 77);
}

TEST(PreferenceStore, MissingParentFoldersAreCreated) {
    TempDir dir;
    // Two folder levels are missing, so creating just the direct parent would not be enough.
    const auto file = dir / "data/skyramp/prefs.db";
    {
        auto store = PreferenceStore::open(file);
        EXPECT_TRUE(store->persistent());
        store->setInt("Cash", 1);
        ASSERT_TRUE(store->commit());
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(PreferenceStore::open(file)->getInt("Cash"), 1);
}

TEST(PreferenceStore, CurrentIsTheStoreTheAppSet) {
    // The current store is shared by the whole process, so this holds only while no earlier test
    // has left one set.
    EXPECT_EQ(PreferenceStore::current(), nullptr);
    auto store = PreferenceStore::openInMemory();
    // Only a plain pointer is handed over. The caller still owns the store and decides when it
    // ends, as the resets below show.
    PreferenceStore::setCurrent(store.get());
    EXPECT_EQ(PreferenceStore::current(), store.get());
    PreferenceStore::current()->setInt("Cash", 5);
    EXPECT_EQ(store->getInt("Cash"), 5);
    auto other = PreferenceStore::openInMemory();
    // The destructor must compare before clearing. Clearing every time would let any short-lived
    // store disconnect the app from its real one.
    other.reset();  // a store that is not current leaves current() alone
    EXPECT_EQ(PreferenceStore::current(), store.get());
    store.reset();  // the current store going away leaves no dangling pointer
    EXPECT_EQ(PreferenceStore::current(), nullptr);
}

} // namespace
