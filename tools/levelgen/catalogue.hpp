#pragma once
// Everything the content folder describes, read and checked in one place: the track levels, the race
// table and the vehicles. Both the generator and the validator start from here.
#include <string>
#include <vector>

#include "tools/levelgen/lvl_parse.hpp"

namespace levelgen {

struct RaceEntry {
    int race = -1;    // race level 0..19
    int track = -1;   // absolute level number of its track
    SourceLoc loc;
};

// Race levels whose start is looked up under the track's first child.
bool raceStartsUnderFirstChild(int race);

struct VehicleDesc {
    std::string kind;   // "vehicle", "super", "opponent", "derby"
    int number = -1;
    std::string name;
    std::string style;  // sedan, pickup, bus, monster, sports, van, jeep, truck, muscle, buggy, coupe, hyper
    std::string paint;  // RRGGBB
    int speed = 0, power = 0, charge = 0;   // garage figures, 0..90 (an upgrade shows +10)
    int price = 0;
    int upgradePrice = 0;   // the garage's one-time upgrade
    int mass = 1500;   // kg
    SourceLoc loc;
    // "Vehicles/3", "Vehicles/15", "Vehicles/Opponents/0", "Vehicles/Derby/2"
    std::string resourcePath() const;
};

struct Catalogue {
    std::vector<LevelDesc> levels;       // by number, 0..49
    std::vector<RaceEntry> races;        // by race level, 0..19
    std::vector<VehicleDesc> vehicles;   // every kind
    const LevelDesc* level(int n) const;
    bool isRaceTrack(int level) const;
};

// Reads content/levels/*.lvl, content/levels/race.tbl and content/vehicles/vehicles.tbl under
// `contentDir` and checks them as a whole (all fifty levels, twenty races, the vehicle numbers).
Catalogue readCatalogue(const std::string& contentDir);

std::vector<RaceEntry> parseRaceTable(const std::string& text, const std::string& path);
std::vector<VehicleDesc> parseVehicleTable(const std::string& text, const std::string& path);
// The whole-catalogue rules, for tests with small catalogues.
void checkCatalogue(const Catalogue& c, const std::string& raceTablePath);

} // namespace levelgen
