// Settings: built-in defaults, a JSON file, command-line overrides and changes while running.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/settings.hpp"

using namespace engine;

namespace {

// Settings is one store for the whole program: every test starts from the built-in defaults and uses
// key names of its own.
class SettingsTest : public ::testing::Test {
protected:
    // Gives each test one key of every kind it needs: text, whole number, boolean and fraction.
    // Definitions survive a reset, so these lines run again over existing keys in later tests and
    // must be repeatable.
    void SetUp() override {
        s.resetToDefaults();
        s.define("t.pack.url", Value("file:///pack"), "where the track pack comes from");
        s.define("t.device.memoryMB", Value(4096));
        s.define("t.device.online", Value(true));
        s.define("t.ads.fill", Value(0.5));
    }
    void TearDown() override { s.resetToDefaults(); }

    // The running test's name is part of the file name, so tests do not share a file; a second
    // call in the same test overwrites the first file.
    std::string writeTemp(const std::string& text) {
        path = std::filesystem::temp_directory_path() /
               ("settings-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(path) << text;
        return path.string();
    }
    // Compares the four keys with the defaults from SetUp. Called after refused input, it shows
    // that nothing was applied, not even in part.
    void expectUntouched() {
        EXPECT_EQ(s.getString("t.pack.url"), "file:///pack");
        EXPECT_EQ(s.getInt("t.device.memoryMB"), 4096);
        EXPECT_TRUE(s.getBool("t.device.online"));
        EXPECT_DOUBLE_EQ(s.getNumber("t.ads.fill"), 0.5);
    }
    ~SettingsTest() override {
        // Runs after TearDown; the path is empty in tests that never wrote a file.
        if (!path.empty()) std::filesystem::remove(path);
    }

    Settings& s = Settings::current();
    std::filesystem::path path;
};

TEST_F(SettingsTest, DefinedKeysReadTheirDefaultsAndTypedGettersFallBack) {
    expectUntouched();
    // A getter of the wrong kind, or an unknown key, gives the caller's fallback.
    EXPECT_EQ(s.getString("t.device.memoryMB", "fallback"), "fallback");
    // Passing a fallback that differs from zero shows that the caller's value is used, not a
    // built-in one.
    EXPECT_EQ(s.getInt("t.no.such.key", 7), 7);
    EXPECT_FALSE(s.has("t.no.such.key"));
    bool listed = false;
    for (const auto& e : s.all())
        if (e.key == "t.pack.url") {
            listed = true;
            EXPECT_EQ(e.help, "where the track pack comes from");
            EXPECT_EQ(e.defaultValue.asString(), "file:///pack");
        }
    EXPECT_TRUE(listed);
}

TEST_F(SettingsTest, OverridesWinOverTheFileWhichWinsOverDefaults) {
    std::string err;
    // Memory climbs through the layers: 4096 by default, 1999 from the file, 2050 from the
    // override and 512 once it is set at run time.
    ASSERT_TRUE(s.loadFile(writeTemp(R"({"t.device.memoryMB": 1999, "t.ads.fill": 0.25})"), err)) << err;
    ASSERT_TRUE(s.applyOverride("t.device.memoryMB=2050", err)) << err;

    EXPECT_EQ(s.getInt("t.device.memoryMB"), 2050);       // override over file
    EXPECT_DOUBLE_EQ(s.getNumber("t.ads.fill"), 0.25);    // file over default
    EXPECT_EQ(s.getString("t.pack.url"), "file:///pack");  // untouched default

    // A change while running wins over both and tells the listeners which key changed.
    std::vector<std::string> heard;
    const int id = s.addListener([&](const std::string& k) { heard.push_back(k); });
    ASSERT_TRUE(s.set("t.device.memoryMB", Value(512), err)) << err;
    // The listener holds a reference to a local vector, so it must be gone before the test ends.
    s.removeListener(id);
    EXPECT_EQ(s.getInt("t.device.memoryMB"), 512);
    EXPECT_EQ(heard, std::vector<std::string>{"t.device.memoryMB"});

    // Clears the file, override and run-time values together, leaving only the defaults.
    s.resetToDefaults();
    expectUntouched();
}

TEST_F(SettingsTest, OverrideValuesAreReadAsJsonElseAsText) {
    struct Case {
        const char* override;
        const char* key;
        Value::Type type;
    };
    const Case cases[] = {
        {"t.device.online=false", "t.device.online", Value::Type::Bool},
        {"t.ads.fill=0.75", "t.ads.fill", Value::Type::Float},
        {"t.pack.url=https://example.org/pack.zip", "t.pack.url", Value::Type::String},
        {"t.pack.url=\"quoted text\"", "t.pack.url", Value::Type::String},
    };
    // The cases share one store and run in order, so the checks after the loop see the last value
    // given for each key. The web address is not valid JSON and is kept as text; the quoted one is
    // JSON, so its quotes are removed.
    for (const auto& c : cases) {
        std::string err;
        EXPECT_TRUE(s.applyOverride(c.override, err)) << c.override << ": " << err;
        EXPECT_EQ(s.value(c.key).type(), c.type) << c.override;
    }
    // The fallback is the opposite of the expected value, so false can only come from the store.
    EXPECT_FALSE(s.getBool("t.device.online", true));
    EXPECT_DOUBLE_EQ(s.getNumber("t.ads.fill"), 0.75);
    EXPECT_EQ(s.getString("t.pack.url"), "quoted text");
}

TEST_F(SettingsTest, ValueOfTheWrongKindIsRefusedNamingKeyAndValue) {
    struct Case {
        const char* override;
        const char* key;
        const char* shownValue;
    };
    // No conversion is made between kinds: 1 does not stand for true, and 42 is not turned into
    // text for a text key.
    const Case cases[] = {
        {"t.device.memoryMB=lots", "t.device.memoryMB", "lots"},
        {"t.device.online=1", "t.device.online", "1"},
        {"t.ads.fill=true", "t.ads.fill", "true"},
        {"t.pack.url=42", "t.pack.url", "42"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(s.applyOverride(c.override, err)) << c.override;
        EXPECT_NE(err.find(c.key), std::string::npos) << err;
        EXPECT_NE(err.find(c.shownValue), std::string::npos) << err;
    }
    std::string err;
    // Setting a value directly goes through the same kind check as an override.
    EXPECT_FALSE(s.set("t.device.memoryMB", Value("x"), err));
    EXPECT_NE(err.find("t.device.memoryMB"), std::string::npos) << err;
    expectUntouched();
}

TEST_F(SettingsTest, MalformedOverrideIsRefused) {
    // These lack the equals sign, the key, and both.
    for (const char* bad : {"t.device.memoryMB", "=5", ""}) {
        std::string err;
        EXPECT_FALSE(s.applyOverride(bad, err)) << "\"" << bad << "\"";
        EXPECT_FALSE(err.empty());
    }
    expectUntouched();
}

TEST_F(SettingsTest, NestedObjectsInTheFileAreFlattenedToDottedKeys) {
    std::string err;
    // Each level adds its name and a dot, so memoryMB inside device inside t becomes
    // t.device.memoryMB and meets the key defined in SetUp.
    ASSERT_TRUE(s.loadText(R"({"t": {"device": {"memoryMB": 1999, "online": false}, "pack": {"url": "x"}}})",
                           "nested.json", err))
        << err;
    EXPECT_EQ(s.getInt("t.device.memoryMB"), 1999);
    EXPECT_FALSE(s.getBool("t.device.online", true));
    EXPECT_EQ(s.getString("t.pack.url"), "x");
}

TEST_F(SettingsTest, KeysGivenBeforeTheirDefinitionKeepTheGivenValue) {
    std::string err;
    // An unknown key has no kind to be checked against, so it is accepted as given. The later
    // definition supplies only the default, which shows through once the reset drops the override.
    ASSERT_TRUE(s.applyOverride("t.late.key=3", err)) << err;
    s.define("t.late.key", Value(1));
    EXPECT_EQ(s.getInt("t.late.key"), 3);
    s.resetToDefaults();
    EXPECT_EQ(s.getInt("t.late.key"), 1);
}

TEST_F(SettingsTest, BadFileAppliesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        const char* text;
        const char* mentions;   // part of the message
    };
    const Case cases[] = {
        // The first keys are fine; the problem comes later, so a partial apply would show.
        {"syntax", R"({"t.device.memoryMB": 1, "t.ads.fill": )", "settings-test"},
        {"wrong kind", R"({"t.device.memoryMB": 1, "t.device.online": "yes"})", "t.device.online"},
        {"not an object", R"([1, 2, 3])", "object"},
        {"unsupported value", R"({"t.device.memoryMB": 1, "t.x": {"y": [{"z": 1}]}})", "t.x.y"},
        // A number past the range of a double is a refusal, not an escaping exception (found by fuzzing).
        {"number overflow", R"({"t.device.memoryMB": 1, "t.ads.fill": 1e400})", "number overflow"},
    };
    // Nested past the limit: refused before anything walks it (it once overflowed the stack).
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
    // The closing braces match the opening ones, so the text is well formed and depth is the only
    // ground for refusal. The string is named because the case stores just a pointer into it.
    const std::string deepText = deep + "1" + std::string(100000, '}');
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"deep", deepText.c_str(), "nested deeper than 512 levels"});
    for (const auto& c : all) {
        std::string err;
        // The syntax case looks for "settings-test", which is part of the temporary file's name,
        // so its message has to say which file failed.
        EXPECT_FALSE(s.loadFile(writeTemp(c.text), err)) << c.name;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.name << ": " << err;
        // Checked inside the loop, so a partly applied file is blamed on its own case and not on a
        // later one.
        expectUntouched();
    }
    std::string err;
    // A missing file is an error, not an empty set of values.
    EXPECT_FALSE(s.loadFile("/nonexistent/settings.json", err));
    EXPECT_NE(err.find("/nonexistent/settings.json"), std::string::npos) << err;
    expectUntouched();
}

} // namespace
