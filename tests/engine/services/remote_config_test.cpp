// Remote configuration: built-in defaults, values from the file, and a malformed file reported.
#include <gtest/gtest.h>

#include "engine/services/remote_config.hpp"
#include "services_test_support.hpp"

using namespace engine;

namespace {

// The base fixture starts a new engine over an empty data folder for each test. A test must call
// writeConfig before its first fetch(), since later changes to the file are not picked up.
class RemoteConfigTest : public svctest::ServicesTest {
protected:
    void writeConfig(const std::string& text) { svctest::writeFile(dataDir() / "remote_config.json", text); }
};

TEST_F(RemoteConfigTest, WithoutAFileTheDefaultsStand) {
    RemoteConfig& rc = RemoteConfig::current();
    // A missing file makes fetch() return false, yet the attempt still counts as fetched.
    EXPECT_FALSE(rc.fetch());
    EXPECT_TRUE(rc.fetched());
    EXPECT_EQ(rc.getInt(RemoteConfig::kModeSelection), 2);
    // The caller's fallback is true but false comes back: a built-in default beats the fallback.
    // "Unknown" has no default, so there the fallback 7 is used.
    EXPECT_FALSE(rc.getBool(RemoteConfig::kCrossPromotion, true));
    EXPECT_EQ(rc.getInt("Unknown", 7), 7);
}

TEST_F(RemoteConfigTest, FileValuesWinAndAreReadOnlyOnce) {
    writeConfig(R"({"ModeSelection": 4, "CrossPromotion": true, "PromoLink": "page"})");
    RemoteConfig& rc = RemoteConfig::current();
    // The file has no "Retries", so this default must still show through after the fetch.
    rc.setDefault("Retries", Value(3));
    EXPECT_EQ(rc.getInt(RemoteConfig::kModeSelection), 2);   // not fetched yet
    EXPECT_TRUE(rc.fetch());
    EXPECT_EQ(rc.getInt(RemoteConfig::kModeSelection), 4);
    EXPECT_TRUE(rc.getBool(RemoteConfig::kCrossPromotion));
    EXPECT_EQ(rc.getString("PromoLink"), "page");
    EXPECT_EQ(rc.getInt("Retries"), 3);
    EXPECT_EQ(rc.getInt("PromoLink", -1), -1);   // another kind reads as the fallback

    writeConfig(R"({"ModeSelection": 6})");
    // The repeated fetch() still reports success, but ModeSelection stays 4 although the file now
    // says 6.
    EXPECT_TRUE(rc.fetch());
    EXPECT_EQ(rc.getInt(RemoteConfig::kModeSelection), 4);
}

TEST_F(RemoteConfigTest, TheFileCanLiveElsewhere) {
    svctest::writeFile(tmp_ / "elsewhere/rc.json", R"({"ModeSelection": 1})");
    // The setting has to be in place before fetch(), which looks up the path. The value 1 differs
    // from the default 2, so it can only come from this file.
    setSetting("remoteConfig.file", Value((tmp_ / "elsewhere/rc.json").string()));
    EXPECT_TRUE(RemoteConfig::current().fetch());
    EXPECT_EQ(RemoteConfig::current().getInt(RemoteConfig::kModeSelection), 1);
}

struct Malformed {
    const char* name;
    std::string text;
    // A fragment of the expected warning, not the whole line.
    const char* problem;
};
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class MalformedConfigs : public RemoteConfigTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedConfigs, AreReportedAndTheDefaultsStand) {
    writeConfig(GetParam().text);
    RemoteConfig& rc = RemoteConfig::current();
    EXPECT_FALSE(rc.fetch());
    EXPECT_EQ(rc.getInt(RemoteConfig::kModeSelection), 2);
    // Two of the cases set CrossPromotion to true beside a bad ModeSelection; false here shows
    // that the good value was dropped too.
    EXPECT_FALSE(rc.getBool(RemoteConfig::kCrossPromotion));
    bool reported = false;
    // All three parts must sit on one log line: the warning mark, the file name and the problem.
    // SetUp clears the log, so a line from an earlier test cannot match.
    for (const auto& line : Log::recent())
        reported |= line.starts_with("W:") && line.find("remote_config.json") != std::string::npos &&
                    line.find(GetParam().problem) != std::string::npos;
    EXPECT_TRUE(reported) << GetParam().problem;
}

// The numbers each cross one limit: 99999999999 is above 2147483647, 1e400 is above a double's
// maximum of about 1.8e308, and 20000 brackets go far past 512 levels.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedConfigs,
    ::testing::Values(Malformed{"NotJson", R"({"ModeSelection": 4,)", "not valid JSON"},
                      Malformed{"Empty", "", "not valid JSON"},
                      Malformed{"NotAnObject", "[1, 2]", "expected a JSON object"},
                      // One bad value refuses the whole file, so the other values do not half-apply.
                      Malformed{"WrongKindForAKnownKey", R"({"CrossPromotion": true, "ModeSelection": "four"})",
                                "\"ModeSelection\" must be an integer"},
                      Malformed{"Nested", R"({"ModeSelection": {"value": 4}})", "must be an integer, a boolean or a string"},
                      Malformed{"Fraction", R"({"ModeSelection": 2.5})", "must be an integer"},
                      Malformed{"OutOfRange", R"({"ModeSelection": 99999999999})", "32-bit range"},
                      // Past the range of a double: refused, not an escaping exception (found by fuzzing).
                      Malformed{"NumberOverflow", R"({"CrossPromotion": true, "ModeSelection": 1e400})", "number overflow"},
                      Malformed{"NestedTooDeep", "{\"a\":" + std::string(20000, '[') + std::string(20000, ']') + "}",
                                "nested deeper than 512 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, DefaultsOfAnotherKindAreRefused) {
    RemoteConfig& rc = RemoteConfig::current();
    // 0.5 is neither an integer, a boolean nor a string. The refusal shows only in the log and in
    // the value staying none.
    rc.setDefault("Ratio", Value(0.5));
    EXPECT_TRUE(rc.value("Ratio").isNone());
    EXPECT_TRUE(svctest::logHas("default for \"Ratio\" refused"));
}

} // namespace
