// Local notifications: kept in the preference store across runs, delivered once when due, shown
// through a desktop command given its texts as plain arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/platform/platform_record.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/services/notifications.hpp"
#include "services_test_support.hpp"

using namespace engine;

namespace {

// Runs local notifications through a started engine and a real preference store, and checks what
// is scheduled, delivered and logged. The store is opened after the base fixture is set up. Each
// test then works through Notifications::current() and steps frames wherever a delivery is
// expected. Persistence is tested by restart(), which closes everything and opens the same
// prefs.db again, so only what reached that file can come back.
class NotificationsTest : public svctest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        setSetting("notifications.command", Value(""));
        openStore();
    }
    // The base fixture is torn down while the store is still current, in the reverse order of
    // SetUp, and only then is the store closed.
    void TearDown() override {
        ServicesTest::TearDown();
        closeStore();
    }
    // The fixture owns the store. setCurrent() gets a bare pointer, which is good only until
    // closeStore() resets the owner.
    void openStore() {
        store = PreferenceStore::open(tmp_ / "prefs.db");
        PreferenceStore::setCurrent(store.get());
    }
    // The current pointer is cleared before the store is destroyed, so it never points at a dead
    // object.
    void closeStore() {
        PreferenceStore::setCurrent(nullptr);
        store.reset();
    }
    // The game quits and starts again: store and engine both reopened.
    void restart() {
        // The engine stops before its store goes away, and the store is open again before the
        // engine starts. The command setting is made again between startEngine() and
        // startServices(), so it is in place before the services run.
        stopEngine();
        closeStore();
        openStore();
        startEngine();
        setSetting("notifications.command", Value(""));
        startServices();
    }
    Notifications& notes() { return Notifications::current(); }

    std::unique_ptr<PreferenceStore> store;
};

TEST_F(NotificationsTest, ScheduledNotificationsSurviveARestart) {
    const int a = notes().schedule("6666", "HURRY UP!", "YOUR REWARD IS READY.", 120);
    const int b = notes().schedule("2222", "Daily", "Come back", 1440);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    ASSERT_EQ(PlatformRecord::current().notifications.size(), 2u);
    EXPECT_EQ(PlatformRecord::current().notifications[0].title, "HURRY UP!");
    // This is a copy, so it still holds the first run's entries after the restart has replaced the
    // service.
    const auto before = notes().scheduled();
    frames(1);
    restart();

    const auto after = notes().scheduled();
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].channel, before[i].channel);
        EXPECT_EQ(after[i].title, before[i].title);
        EXPECT_EQ(after[i].body, before[i].body);
        // duration_cast drops the fraction, so a difference below one second passes: 900 ms counts
        // as 0, 1000 ms as 1.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(after[i].due - before[i].due).count(), 0);
    }
    const Value::List records = notes().automationRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].find("channel")->asString(), "6666");
    EXPECT_EQ(records[0].find("title")->asString(), "HURRY UP!");
    EXPECT_EQ(records[0].find("body")->asString(), "YOUR REWARD IS READY.");
    EXPECT_EQ(records[0].find("dueMinutes")->asInt(), 120);
    EXPECT_EQ(records[1].find("dueMinutes")->asInt(), 1440);
    EXPECT_GT(notes().schedule("6666", "again", "x", 1), b);   // ids are not reused across runs
}

// The delays are 120 and 600 minutes. An offset of 121 passes the first and leaves the second 479
// minutes away.
TEST_F(NotificationsTest, ADueNotificationIsDeliveredOnceEvenAcrossARestart) {
    notes().schedule("6666", "HURRY UP!", "ready", 120);
    notes().schedule("6666", "Later", "not yet", 600);
    frames(10);
    EXPECT_TRUE(notes().delivered().empty());

    setSetting("clock.offsetMinutes", Value(121));   // the device clock moves on two hours
    frames(1);
    ASSERT_EQ(notes().delivered().size(), 1u);
    EXPECT_EQ(notes().delivered()[0].title, "HURRY UP!");
    EXPECT_TRUE(svctest::logHas("notification on channel 6666: HURRY UP! - ready"));
    // The first entry stays past its due time during these frames, so a second delivery would show
    // here.
    frames(10);
    EXPECT_EQ(notes().delivered().size(), 1u);
    ASSERT_EQ(notes().scheduled().size(), 1u);
    EXPECT_EQ(notes().scheduled()[0].title, "Later");

    restart();
    // The clock is past the first entry's due time again. If delivery had not also removed it from
    // the stored list, it would be delivered a second time.
    setSetting("clock.offsetMinutes", Value(121));
    frames(5);
    EXPECT_TRUE(notes().delivered().empty());
    EXPECT_EQ(notes().scheduled().size(), 1u);
}

// The clock moves only after the restart and before the next frame: the 30-minute entry is found
// already overdue at minute 60.
TEST_F(NotificationsTest, ANotificationDueWhileTheGameWasClosedIsDeliveredAtTheNextStart) {
    notes().schedule("2222", "Daily", "Come back", 30);
    frames(1);
    restart();
    setSetting("clock.offsetMinutes", Value(60));
    frames(1);
    ASSERT_EQ(notes().delivered().size(), 1u);
    EXPECT_EQ(notes().delivered()[0].channel, "2222");
}

TEST_F(NotificationsTest, CancellingAChannelLeavesTheOthers) {
    notes().schedule("6666", "a", "x", 10);
    notes().schedule("6666", "b", "x", 20);
    notes().schedule("2222", "c", "x", 30);
    // cancel() returns how many entries it removed, so the same call gives 2 and then 0.
    EXPECT_EQ(notes().cancel("6666"), 2);
    EXPECT_EQ(notes().cancel("6666"), 0);
    ASSERT_EQ(notes().scheduled().size(), 1u);
    EXPECT_EQ(notes().scheduled()[0].channel, "2222");
    notes().cancelAll();
    frames(1);
    restart();
    EXPECT_TRUE(notes().scheduled().empty());
}

TEST_F(NotificationsTest, BadRequestsAreRefused) {
    EXPECT_EQ(notes().schedule("", "t", "b", 10), 0);
    EXPECT_EQ(notes().schedule("6666", "t", "b", -1), 0);
    // NaN compares false with every number, so a plain "less than zero" test would let it through.
    EXPECT_EQ(notes().schedule("6666", "t", "b", std::nan("")), 0);
    EXPECT_EQ(notes().schedule("6666", std::string(1001, 't'), "b", 10), 0);
    EXPECT_TRUE(notes().scheduled().empty());
    EXPECT_EQ(svctest::logCount("notifications: refused"), 4);
}

TEST_F(NotificationsTest, AnUnreadableStoredListIsKeptAsideAndSchedulingGoesOn) {
    // The text breaks off inside a key. It is stored after the fixture has started, so the
    // scheduled() call below is what meets it.
    store->setString(Notifications::kStoreKey, "[{\"id\": 1, \"chan");
    EXPECT_TRUE(notes().scheduled().empty());
    EXPECT_TRUE(svctest::logHas("stored list is unreadable"));
    EXPECT_EQ(store->getString(std::string(Notifications::kStoreKey) + ".corrupt"), "[{\"id\": 1, \"chan");
    EXPECT_GT(notes().schedule("6666", "t", "b", 5), 0);
    EXPECT_EQ(notes().scheduled().size(), 1u);
}

TEST_F(NotificationsTest, TheDesktopCommandGetsTheTextsAsPlainArguments) {
    const auto script = tmp_ / "notify.sh";
    const auto out = tmp_ / "args.txt";
    // The script writes one argument per line to a .tmp file and then renames it, so the wait for
    // args.txt cannot end on a half-written file.
    svctest::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() + ".tmp\"\nmv \"" +
                                   out.string() + ".tmp\" \"" + out.string() + "\"\n");
    ::chmod(script.c_str(), 0755);
    setSetting("notifications.command", Value(script.string()));

    // If a shell ever read this title, the touch would run and leave the file looked for at the
    // end.
    const std::string title = "-n \"ready\" $(touch " + (tmp_ / "pwned").string() + ")";
    const std::string body = "; rm -rf ~ `id`";
    notes().schedule("6666", title, body, 0);
    frames(1);
    ASSERT_EQ(notes().delivered().size(), 1u);
    // The script runs as its own process and may finish after the delivery is recorded, hence the
    // wait.
    ASSERT_TRUE(stepUntil([&] { return std::filesystem::exists(out); }));
    // The "--" ends the options, so a title starting with "-n" is still taken as text.
    EXPECT_EQ(svctest::readFile(out), "--app-name=Skyramp\n--\n" + title + "\n" + body + "\n");
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "pwned"));
}

TEST_F(NotificationsTest, AMissingDesktopCommandIsReportedOnceAndDeliveryGoesOn) {
    setSetting("notifications.command", Value("skyramp-no-such-notifier"));
    // A delay of 0 makes both due in the next frame, so the command fails twice but is logged
    // once.
    notes().schedule("6666", "one", "x", 0);
    notes().schedule("6666", "two", "x", 0);
    frames(1);
    EXPECT_EQ(notes().delivered().size(), 2u);
    EXPECT_EQ(svctest::logCount("desktop notifications are off"), 1);
}

} // namespace
