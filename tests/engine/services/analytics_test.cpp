// The analytics log: JSON lines in the data folder, rotation, and this run's records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/time.hpp"
#include "engine/services/analytics.hpp"
#include "services_test_support.hpp"

using namespace engine;

namespace {

class AnalyticsTest : public svctest::ServicesTest {
protected:
    std::vector<nlohmann::json> lines(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::istringstream in(svctest::readFile(file));
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }
    std::filesystem::path logFile() const { return dataDir() / "analytics.jsonl"; }
    std::filesystem::path previousFile() const { return dataDir() / "analytics.1.jsonl"; }
};

TEST_F(AnalyticsTest, EventsAreWrittenAsLinesAndKeptForThisRun) {
    Analytics& a = Analytics::current();
    frames(3, 0.5f);
    a.logEvent("Level_Start_No_21");
    frames(2, 0.5f);
    a.logEvent("Level_Complete_No_20");
    a.flush();

    const auto written = lines(logFile());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["name"], "Level_Start_No_21");
    EXPECT_DOUBLE_EQ(written[0]["t"].get<double>(), 1.5);
    EXPECT_EQ(written[0]["session"], a.sessionId());
    EXPECT_EQ(written[1]["name"], "Level_Complete_No_20");
    EXPECT_DOUBLE_EQ(written[1]["t"].get<double>(), 2.5);
    EXPECT_EQ(a.sessionId().size(), 16u);

    const Value::List records = a.automationRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].find("name")->asString(), "Level_Start_No_21");
    EXPECT_DOUBLE_EQ(records[0].find("t")->asFloat(), 1.5);
    EXPECT_EQ(records[1].find("name")->asString(), "Level_Complete_No_20");
}

TEST_F(AnalyticsTest, ANewRunAppendsWithItsOwnSession) {
    Analytics::current().logEvent("first");
    const std::string firstSession = Analytics::current().sessionId();
    startEngine();
    Analytics::current().logEvent("second");
    Analytics::current().flush();
    const auto written = lines(logFile());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["name"], "first");
    EXPECT_EQ(written[1]["name"], "second");
    EXPECT_NE(written[0]["session"], written[1]["session"]);
    EXPECT_EQ(Analytics::current().records().size(), 1u);   // records are this run's only
}

TEST_F(AnalyticsTest, TheLogIsRotatedBySizeKeepingOnePreviousFile) {
    setSetting("analytics.rotateBytes", Value(400));
    Analytics& a = Analytics::current();
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("Event_" + std::to_string(i));
        a.logEvent(names.back());
        a.flush();   // one write per event, so every rotation point is exercised
    }
    ASSERT_TRUE(std::filesystem::exists(previousFile()));
    EXPECT_LE(std::filesystem::file_size(logFile()), 400u);
    EXPECT_LE(std::filesystem::file_size(previousFile()), 400u);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "analytics.2.jsonl"));

    // Previous then current hold the newest events, in order, with nothing missing between them.
    std::vector<std::string> kept;
    for (const auto& f : {previousFile(), logFile()})
        for (const auto& j : lines(f)) kept.push_back(j["name"]);
    ASSERT_GE(kept.size(), 4u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), names.end() - long(kept.size())));
    EXPECT_EQ(a.records().size(), 30u);
}

TEST_F(AnalyticsTest, AnUnwritableFolderKeepsTheGameRunningAndTheRecords) {
    svctest::writeFile(dataDir(), "a file where the folder should be");
    Analytics& a = Analytics::current();
    a.logEvent("one");
    a.logEvent("two");
    a.flush();
    EXPECT_EQ(svctest::logCount("analytics: cannot append"), 1);
    EXPECT_EQ(a.records().size(), 2u);
}

TEST_F(AnalyticsTest, EmptyAndOverlongNamesAreRefused) {
    Analytics& a = Analytics::current();
    a.logEvent("");
    a.logEvent(std::string(201, 'x'));
    a.flush();
    EXPECT_TRUE(a.records().empty());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    EXPECT_EQ(svctest::logCount("analytics: refused"), 2);
}

TEST_F(AnalyticsTest, QuittingWritesWhatIsQueued) {
    Analytics::current().logEvent("last");
    engine_->quit();
    EXPECT_EQ(lines(logFile()).size(), 1u);
}

} // namespace
