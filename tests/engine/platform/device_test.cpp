// Device facts from settings and backends, recorded actions, web addresses, input state and the
// low-memory warning.
#include "engine/platform/device.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflection.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/register.hpp"
#include "engine/platform/settings.hpp"

using namespace engine;

namespace {

// Calls the static Device functions and checks what they leave behind: return values, entries in
// the current PlatformRecord, and log lines. Warnings are checked through logged(), which wants
// the prefix and the part in the same recent line, so tests clear the log where an older line
// could match. Facts such as memory and screen size come from settings or from values a backend
// reports and can be read without an Engine, while actions need a live one and are recorded for
// it. The fixture restores the settings around each test.
bool logged(const std::string& prefix, const std::string& part) {
    for (const auto& line : Log::recent())
        if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) return true;
    return false;
}

// Looks only at the first entry of the file and divides its kilobytes by 1024, dropping the
// fraction: 2047 kB gives 1. If the file can't be read the name stays empty and the result is 0,
// which the caller takes as a failed precondition.
int memTotalMB() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    long long kb = 0;
    in >> name >> kb;
    return name == "MemTotal:" ? int(kb / 1024) : 0;
}

// Settings are one store for the program: each test starts and ends on the defaults.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPlatformTypes();
        Settings::current().resetToDefaults();
        Log::clearRecent();
    }
    void TearDown() override { Settings::current().resetToDefaults(); }
    void set(const std::string& key, const Value& v) {
        std::string err;
        // A failed ASSERT leaves only this helper, so the calling test would carry on with the
        // setting unchanged.
        ASSERT_TRUE(Settings::current().set(key, v, err)) << err;
    }
};

TEST_F(DeviceTest, MemoryComesFromTheSettingThenTheBackendThenTheSystem) {
    Engine eng;
    const int system = memTotalMB();
    ASSERT_GT(system, 0) << "this machine has no /proc/meminfo";
    EXPECT_EQ(Device::memoryMB(), system);
    // A size reported by the backend replaces the one read from the system, and stays behind the
    // setting as its fallback.
    Device::reportSystemMemoryMB(3000);
    EXPECT_EQ(Device::memoryMB(), 3000);
    set("device.memoryMB", 1999);   // a small phone
    EXPECT_EQ(Device::memoryMB(), 1999);
    set("device.memoryMB", 2050.0);
    EXPECT_EQ(Device::memoryMB(), 2050);

    set("device.memoryMB", -5);
    // The negative number passes the check on entry, being a number, and is refused when it is
    // read. The fallback is the reported 3000, not the system's own figure.
    EXPECT_EQ(Device::memoryMB(), 3000);
    EXPECT_TRUE(logged("W: ", "setting device.memoryMB: -5 is not a positive size"));
    // With the first warning removed, a second one from the next read would be seen.
    Log::clearRecent();
    EXPECT_EQ(Device::memoryMB(), 3000);
    EXPECT_FALSE(logged("W: ", "device.memoryMB"));   // said once, not on every read

    std::string err;
    EXPECT_FALSE(Settings::current().set("device.memoryMB", Value("lots"), err));   // the kind is checked on entry
    EXPECT_NE(err.find("device.memoryMB"), std::string::npos);
}

TEST_F(DeviceTest, ReachabilityFollowsTheSettingAtRunTime) {
    EXPECT_TRUE(Device::online());   // no engine needed for facts
    set("device.online", false);
    EXPECT_FALSE(Device::online());
    set("device.online", true);
    EXPECT_TRUE(Device::online());
}

TEST_F(DeviceTest, TheScreenIsTheSettingOrTheReportedSizeUntilAResolutionIsSet) {
    Engine eng;
    EXPECT_EQ(Device::screenWidth(), 1280);
    EXPECT_EQ(Device::screenHeight(), 720);
    set("screen.width", 2400);
    set("screen.height", 1080);
    EXPECT_EQ(Device::screenWidth(), 2400);
    EXPECT_EQ(Device::screenHeight(), 1080);
    // Unlike the memory size, a reported screen size takes over from a setting made earlier: 2400
    // gives way to 1920.
    Device::reportScreenSize(1920, 1200);
    EXPECT_EQ(Device::screenWidth(), 1920);

    // Moves game time off zero, so the time stored with the resolution change below can be told
    // from an unset one.
    engine::Engine::current().step(0.5f);
    EXPECT_TRUE(Device::setResolution(1600, 720, true));
    EXPECT_EQ(Device::screenWidth(), 1600);
    EXPECT_EQ(Device::screenHeight(), 720);
    EXPECT_TRUE(Device::fullScreen());
    // One zero, one negative and one too large. Refused sizes must also stay out of the history,
    // which is why it holds a single entry afterwards.
    for (auto [w, h] : {std::pair{0, 720}, {1600, -1}, {20000, 720}}) {
        EXPECT_FALSE(Device::setResolution(w, h, false));
        EXPECT_TRUE(logged("W: ", "Device::setResolution: " + std::to_string(w) + "x" + std::to_string(h) + " refused"));
    }
    const auto& history = PlatformRecord::current().resolutions;
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].width, 1600);
    EXPECT_EQ(history[0].height, 720);
    EXPECT_TRUE(history[0].fullScreen);
    EXPECT_NEAR(history[0].time, 1.0 / 3, 1e-6);   // game time: the frame was clamped to the maximum step
}

TEST_F(DeviceTest, ABadScreenSettingFallsBackToTheDefaultWithAWarning) {
    set("screen.width", 0);
    // No Engine is created here: screen facts come from the settings alone, and the unusable width
    // gives way to the built-in 1280.
    EXPECT_EQ(Device::screenWidth(), 1280);
    EXPECT_TRUE(logged("W: ", "setting screen.width: 0 is not a positive size"));
}

TEST_F(DeviceTest, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
    Engine eng;
    std::vector<std::string> launched;
    struct Launcher : UrlLauncher {
        // Points at the test's own vector, which therefore has to outlive every call made through
        // this launcher.
        std::vector<std::string>* out;
        bool open(const std::string& url) override {
            out->push_back(url);
            return true;
        }
    };
    auto launcher = std::make_shared<Launcher>();
    launcher->out = &launched;
    Device::setUrlLauncher(launcher);

    const std::vector<std::string> accepted = {
        "https://example.com/privacy", "http://example.com", "HTTPS://Example.com/a?b=c#d", "https://user@example.com:8443/",
    };
    struct Refused {
        std::string url;
        const char* why;
    } refused[] = {
        {"", "the address is empty"},
        {"file:///etc/passwd", "only http and https addresses are opened"},
        {"javascript:alert(1)", "only http and https addresses are opened"},
        {"ftp://example.com", "only http and https addresses are opened"},
        {"mailto:someone@example.com", "only http and https addresses are opened"},
        {"example.com", "the address has no scheme"},
        {"https:example.com", "the address has no host"},
        {"https://", "the address has no host"},
        {"https:///etc/passwd", "the address has no host"},
        {"https://:80/", "the address has no host"},
        {"https://exa mple.com", "spaces or control characters"},
        {"https://example.com/\n--flag", "spaces or control characters"},
    };
    for (const auto& url : accepted) EXPECT_TRUE(Device::openUrl(url)) << url;
    for (const Refused& r : refused) {
        // Several cases share a reason, so a line left from the previous case could satisfy the
        // check for this one.
        Log::clearRecent();
        EXPECT_FALSE(Device::openUrl(r.url)) << r.url;
        EXPECT_TRUE(logged("W: ", "openUrl refused \"" + r.url + "\": ")) << r.url;
        EXPECT_TRUE(logged("W: ", r.why)) << r.url;
    }
    // Equality covers order and count as well, so it also shows that no refused address reached
    // the launcher.
    EXPECT_EQ(launched, accepted);
    const auto& rec = PlatformRecord::current();
    EXPECT_EQ(rec.openedUrls, accepted);
    // Must stop the test on a mismatch, because the next line indexes the list. Refusals are kept
    // in call order, so index 1 is the second case.
    ASSERT_EQ(rec.refusedUrls.size(), std::size(refused));
    EXPECT_EQ(rec.refusedUrls[1], "file:///etc/passwd");

    // A launcher that cannot open the page: the call says so.
    struct Broken : UrlLauncher {
        bool open(const std::string&) override { return false; }
    };
    Device::setUrlLauncher(std::make_shared<Broken>());
    Log::clearRecent();
    // The address itself is acceptable; the false comes from the launcher's own result, passed
    // back to the caller.
    EXPECT_FALSE(Device::openUrl("https://example.com"));
    EXPECT_TRUE(logged("W: ", "the launcher could not open"));
}

TEST_F(DeviceTest, ActionsAreRecordedPerEngine) {
    {
        Engine eng;
        Device::vibrate();
        Device::vibrate();
        Device::setKeepScreenOn(true);
        EXPECT_EQ(PlatformRecord::current().vibrations, 2);
        EXPECT_TRUE(Device::keepScreenOn());
        EXPECT_FALSE(Application::isQuitting());
        // Only marks the application as quitting; control returns and the test goes on.
        Device::quit();
        EXPECT_TRUE(Application::isQuitting());
    }
    // The first engine ended with its block, so this one must start with a fresh record and the
    // screen flag off.
    Engine next;
    EXPECT_EQ(PlatformRecord::current().vibrations, 0);
    EXPECT_FALSE(Device::keepScreenOn());
}

TEST_F(DeviceTest, WithoutAnEngineActionsAreRefusedAndFactsStillWork) {
    Device::vibrate();
    EXPECT_TRUE(logged("W: ", "Device::vibrate needs a running engine"));
    // The accepted list above has addresses of this form, so the refusal is not about the text.
    EXPECT_FALSE(Device::openUrl("https://example.com"));
    EXPECT_EQ(Device::screenWidth(), 1280);
    EXPECT_FALSE(Device::backKeyDown());
}

TEST_F(DeviceTest, TheDebugLogSwitchIsTheLogsDebugSwitch) {
    // The switch belongs to the log, which the fixture does not restore, so the test puts it back
    // itself at the end.
    const bool before = Log::debugEnabled();
    Device::setDebugLog(false);
    Log::debug("hidden line");
    EXPECT_FALSE(Device::debugLog());
    Device::setDebugLog(true);
    Log::debug("shown line");
    EXPECT_TRUE(logged("D: ", "shown line"));
    EXPECT_FALSE(logged("D: ", "hidden line"));
    Log::setDebugEnabled(before);
}

TEST_F(DeviceTest, TheBackKeyIsDownOnlyInTheFrameItWasPressed) {
    Engine eng;
    Device::setBackKey(true);
    EXPECT_TRUE(Device::backKey());
    EXPECT_TRUE(Device::backKeyDown());
    // A step ends the frame: the press is over, but the key still counts as held.
    eng.step(1.0f / 60);
    EXPECT_TRUE(Device::backKey());
    EXPECT_FALSE(Device::backKeyDown());
    Device::setBackKey(true);   // still held: no new press
    EXPECT_FALSE(Device::backKeyDown());
    Device::setBackKey(false);
    // Release and press within one frame count as a new press, since the state did change in
    // between.
    Device::setBackKey(true);
    EXPECT_TRUE(Device::backKeyDown());
}

TEST_F(DeviceTest, TheAccelerometerReadsFlatUntilTiltedAndRefusesNonsense) {
    Engine eng;
    EXPECT_EQ(Device::acceleration(), Vec3(0, 0, -1));
    Device::setAcceleration(Vec3(0.3f, -0.2f, -0.9f));
    EXPECT_EQ(Device::acceleration(), Vec3(0.3f, -0.2f, -0.9f));
    // A reading with a NaN in it is dropped whole, so the last good one stays in force.
    Device::setAcceleration(Vec3(std::nanf(""), 0, 0));
    EXPECT_TRUE(logged("W: ", "the reading must be finite"));
    EXPECT_EQ(Device::acceleration(), Vec3(0.3f, -0.2f, -0.9f));
}

TEST_F(DeviceTest, LowMemoryWarningsReachEveryListenerPresentWhenTheyCome) {
    Engine eng;
    int a = 0, b = 0, late = 0;
    // Captured by reference because the listener needs its own id, which is known only after
    // addLowMemoryListener returns.
    int idB = 0;
    Device::addLowMemoryListener([&] { ++a; });
    idB = Device::addLowMemoryListener([&] {
        ++b;
        Device::removeLowMemoryListener(idB);   // a listener may leave while being told
        Device::addLowMemoryListener([&] { ++late; });
    });
    // Listeners added during a round wait for the next one. In round one a and b run, and b swaps
    // itself for the late listener; in round two a and late run, giving 2, 1 and 1.
    Device::simulateLowMemory();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(late, 0);
    Device::simulateLowMemory();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(PlatformRecord::current().lowMemoryWarnings, 2);
}

TEST_F(DeviceTest, TheSoundListKeepsTheNewestStartsAndCountsThemAll) {
    Engine eng;
    auto& rec = PlatformRecord::current();
    for (int i = 0; i < int(PlatformRecord::kSoundCapacity) + 5; ++i)
        rec.addSound({"clip" + std::to_string(i), "Src", 0, i});
    // The counter keeps growing past the capacity while the list drops its oldest entries: with
    // five extra sounds, clip0 to clip4 are gone and clip5 is first.
    EXPECT_EQ(rec.soundCount, int64_t(PlatformRecord::kSoundCapacity) + 5);
    ASSERT_EQ(rec.sounds.size(), PlatformRecord::kSoundCapacity);
    EXPECT_EQ(rec.sounds.front().clip, "clip5");
    EXPECT_EQ(rec.sounds.back().clip, "clip" + std::to_string(PlatformRecord::kSoundCapacity + 4));
}

TEST_F(DeviceTest, AutomationReadsFactsAndCallsActionsByName) {
    Engine eng;
    set("device.memoryMB", 1999);
    const ClassInfo* cls = Reflection::find("Device");
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->findStaticField("memoryMB"), nullptr);
    // Static members have no object, so the accessor is given null.
    EXPECT_EQ(cls->findStaticField("memoryMB")->access->get(nullptr).asInt(), 1999);
    std::string err;
    // Three plain numbers in a list are converted to the Vec3 that the field holds.
    ASSERT_TRUE(cls->findStaticField("acceleration")->access->set(nullptr, Value(Value::List{0.5, 0.0, -0.8}), err))
        << err;
    EXPECT_EQ(Device::acceleration(), Vec3(0.5f, 0, -0.8f));
    // Methods are looked up by name and argument count, here none.
    const MethodInfo* vibrate = cls->findStaticMethod("vibrate", 0);
    ASSERT_NE(vibrate, nullptr);
    Value ret;
    ASSERT_TRUE(vibrate->call(nullptr, {}, ret, err)) << err;
    EXPECT_EQ(PlatformRecord::current().vibrations, 1);
    const MethodInfo* open = cls->findStaticMethod("openUrl", 1);
    // Two results are kept apart: call() reports whether the method could be invoked, and ret
    // carries what it returned. A refused address is a successful call that returns false.
    ASSERT_TRUE(open->call(nullptr, {Value("file:///x")}, ret, err)) << err;
    EXPECT_FALSE(ret.asBool());
}

} // namespace
