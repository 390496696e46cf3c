// The catalogue as a whole: the race table's rule about where a race looks for its start, and the
// vehicle table. Then the real content folder reads clean.
#include "content_test_support.hpp"
#include "tools/levelgen/catalogue.hpp"

using namespace levelgen;
using contenttest::errorOf;

namespace {

// A catalogue whose 50 levels are stand-ins (only their numbers and modes matter here).
Catalogue stubCatalogue(const std::string& races) {
    Catalogue c;
    for (int n = 0; n < 50; ++n) {
        LevelDesc l;
        l.number = n;
        // Ten levels to a mode: 0 to 9 are mode 0, and 40 to 49 are mode 4.
        l.mode = n / 10;
        c.levels.push_back(l);
    }
    c.races = parseRaceTable(races, "race.tbl");
    return c;
}

// Builds a full race table that is valid unless an override changes a track. Race r stands on line
// r + 1, which the expected line numbers rely on.
std::string table(const std::map<int, int>& overrides) {
    std::string t;
    for (int r = 0; r < 20; ++r) {
        // Races 0, 1, 10 and 11 get tracks 0 and 1, in mode 0; the others get 20 to 27, in mode 2.
        // Race 19, for example, gets 20 + 19 % 8 = 23.
        int track = (r == 0 || r == 1 || r == 10 || r == 11) ? r % 10 : 20 + r % 8;
        if (overrides.count(r)) track = overrides.at(r);
        t += "race " + std::to_string(r) + " track " + std::to_string(track) + "\n";
    }
    return t;
}

TEST(RaceTable, StartsAreFoundWhereTheTracksOwnModeLooks) {
    // The unchanged table has to pass first, so that each error below can be put down to its
    // single override.
    EXPECT_NO_THROW(checkCatalogue(stubCatalogue(table({})), "race.tbl"));
    const struct { std::map<int, int> change; int line; const char* says; } cases[] = {
        {{{0, 20}}, 1, "must be a ramp level"},      // race 0 looks under the first child
        {{{11, 45}}, 12, "must be a ramp level"},
        {{{5, 3}}, 6, "cannot serve"},               // race 5 looks directly under the track
        {{{19, 9}}, 20, "cannot serve"},
    };
    for (const auto& c : cases) {
        const std::string e = errorOf([&] { checkCatalogue(stubCatalogue(table(c.change)), "race.tbl"); });
        EXPECT_NE(e.find("race.tbl:" + std::to_string(c.line) + ":"), std::string::npos) << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
    }
}

// The parser rejects numbers out of range and repeated races, naming the line at fault. A table
// that is merely incomplete gets through the parser and is caught by checkCatalogue, as the last
// case shows with race 0 alone.
TEST(RaceTable, EveryRaceOnceAndInRange) {
    EXPECT_NE(errorOf([] { parseRaceTable("race 20 track 1\n", "r.tbl"); }).find("r.tbl:1: race levels are 0..19"), std::string::npos);
    EXPECT_NE(errorOf([] { parseRaceTable("race 1 track 50\n", "r.tbl"); }).find("tracks are levels 0..49"), std::string::npos);
    EXPECT_NE(errorOf([] { parseRaceTable("race 1 track 2\nrace 1 track 3\n", "r.tbl"); }).find("r.tbl:2: race 1 given twice"),
              std::string::npos);
    EXPECT_NE(errorOf([] { checkCatalogue(stubCatalogue("race 0 track 0\n"), "r.tbl"); }).find("every race level 0..19"), std::string::npos);
}

TEST(VehicleTable, RowsAreChecked) {
    const std::string ok = "vehicle 3 \"Ranger\" jeep 3aa83a 46 55 35 3500 1700\n";
    const auto v = parseVehicleTable(ok, "v.tbl");
    // An assertion rather than an expectation, because the next lines index the first row.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].name, "Ranger");
    EXPECT_EQ(v[0].resourcePath(), "Vehicles/3");
    // Each row breaks one rule. The number ranges depend on the kind: 12 is one too many for a
    // vehicle, 14 is one too few for a super, and 5 is one too many for a derby.
    const struct { const char* row; const char* says; } cases[] = {
        {"vehicle 12 \"X\" jeep 3aa83a 46 55 35 0 1700", "0..11"},
        {"super 14 \"X\" hyper 3aa83a 46 55 35 0 1700", "15..18"},
        {"derby 5 \"X\" van 3aa83a 46 55 35 0 1700", "0..4"},
        {"vehicle 1 \"X\" tank 3aa83a 46 55 35 0 1700", "no style \"tank\""},
        {"vehicle 1 \"X\" jeep 3aa83 46 55 35 0 1700", "RRGGBB"},
        {"vehicle 1 \"X\" jeep 3aa83a 95 55 35 0 1700", "0..90"},
        {"vehicle 1 \"X\" jeep 3aa83a 46 55 35 0 100", "mass"},
        {"car 1 \"X\" jeep 3aa83a 46 55 35 0 1700", "kind is"},
        {"vehicle 1 \"X\" jeep 3aa83a 46 55", "expected: KIND"},
    };
    for (const auto& c : cases) {
        const std::string e = errorOf([&] { parseVehicleTable(c.row, "v.tbl"); });
        EXPECT_NE(e.find("v.tbl:1: "), std::string::npos) << c.row << " -> " << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << c.row << " -> " << e;
    }
    // The very same row twice is still an error, reported on the second line.
    EXPECT_NE(errorOf([&] { parseVehicleTable(ok + ok, "v.tbl"); }).find("v.tbl:2: vehicle 3 given twice"), std::string::npos);
}

TEST(RealContent, ReadsAsAWhole) {
    const Catalogue c = readCatalogue(SKYRAMP_CONTENT_SRC);
    ASSERT_EQ(c.levels.size(), 50u);
    for (int n = 0; n < 50; ++n) {
        // Stops the test before the next line would dereference a missing level.
        ASSERT_NE(c.level(n), nullptr);
        EXPECT_EQ(c.level(n)->mode, n / 10);
    }
    EXPECT_EQ(c.races.size(), 20u);
    int vehicles = 0, supers = 0, opponents = 0, derby = 0;
    for (const VehicleDesc& v : c.vehicles) {
        // Each comparison adds 0 or 1, so one pass counts all four kinds.
        vehicles += v.kind == "vehicle";
        supers += v.kind == "super";
        opponents += v.kind == "opponent";
        derby += v.kind == "derby";
    }
    // These 12, 4 and 5 below are as many as the number ranges 0..11, 15..18 and 0..4 can hold, so
    // adding a vehicle, super or derby row means widening its range as well as changing the count
    // here.
    EXPECT_EQ(vehicles, 12);
    EXPECT_EQ(supers, 4);
    EXPECT_EQ(opponents, 3);
    EXPECT_EQ(derby, 5);
    // Within each mode, later levels ask for more time: they are longer.
    for (int m = 0; m < 5; ++m)
        for (int n = 10 * m + 1; n < 10 * m + 10; ++n) EXPECT_GE(c.level(n)->time, c.level(n - 1)->time) << "level " << n;
}

} // namespace
