/*
 * Reads the content folder into one Catalogue and stops at the first broken rule by throwing a
 * DescriptionError that carries the place. readCatalogue gathers the levels from the .lvl files,
 * then hands the text of the two tables to their parsers, which take it line by line through
 * eachLine and check each row by itself. Rules that need levels and races together wait for
 * checkCatalogue, so it has to run after both are loaded.
 */
#include "tools/levelgen/catalogue.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace levelgen {

namespace fs = std::filesystem;

// checkCatalogue lets these four races use mode 0 tracks alone and refuses mode 0 for the other
// sixteen, so a change here changes which rows of race.tbl are accepted.
bool raceStartsUnderFirstChild(int race) { return race == 0 || race == 1 || race == 10 || race == 11; }

// Kinds "vehicle" and "super" share one folder, which works because their numbers, 0..11 and
// 15..18, do not overlap. Opponent and derby numbers start again at 0 and need folders of their
// own.
std::string VehicleDesc::resourcePath() const {
    if (kind == "opponent") return "Vehicles/Opponents/" + std::to_string(number);
    if (kind == "derby") return "Vehicles/Derby/" + std::to_string(number);
    return "Vehicles/" + std::to_string(number);
}

// The result points into `levels`, so it holds until that vector is next changed; null means the
// number is not described.
const LevelDesc* Catalogue::level(int n) const {
    for (const LevelDesc& l : levels)
        if (l.number == n) return &l;
    return nullptr;
}

bool Catalogue::isRaceTrack(int level) const {
    return std::any_of(races.begin(), races.end(), [&](const RaceEntry& r) { return r.track == level; });
}

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DescriptionError(SourceLoc{path, 0}, "cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// std::stoi stops at the first character that does not fit, so the count it used is compared with
// the whole length: "12kg" uses 2 of 4 characters and is refused.
int wholeNumber(const std::string& s, const SourceLoc& loc, const char* what) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(s, &used);
    } catch (const std::exception&) {
        // Text without a number and values too large for int both end here. Zero then differs from
        // the length of any text but the empty one, which the next condition tests separately.
        used = 0;
    }
    if (used != s.size() || s.empty()) throw DescriptionError(loc, std::string(what) + " must be a whole number, got \"" + s + "\"");
    return v;
}

// Calls fn for lines that hold at least one token. The line count also rises on the skipped ones,
// so the locations match the file as an editor shows it.
template <class Fn>
void eachLine(const std::string& text, const std::string& path, Fn&& fn) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        SourceLoc loc{path, ++n};
        auto t = tokenizeLine(raw, loc);
        if (!t.empty()) fn(t, loc);
    }
}

} // namespace

std::vector<RaceEntry> parseRaceTable(const std::string& text, const std::string& path) {
    std::vector<RaceEntry> out;
    eachLine(text, path, [&](const std::vector<std::string>& t, const SourceLoc& loc) {
        if (t.size() != 4 || t[0] != "race" || t[2] != "track") throw DescriptionError(loc, "expected: race R track N");
        RaceEntry e{wholeNumber(t[1], loc, "race level"), wholeNumber(t[3], loc, "track"), loc};
        if (e.race < 0 || e.race > 19) throw DescriptionError(loc, "race levels are 0..19");
        if (e.track < 0 || e.track > 49) throw DescriptionError(loc, "tracks are levels 0..49");
        // Together with the range check above, refusing repeats means that twenty accepted rows
        // cover races 0..19 exactly, which is what the size test in checkCatalogue relies on.
        for (const RaceEntry& o : out)
            if (o.race == e.race) throw DescriptionError(loc, "race " + t[1] + " given twice (first at line " + std::to_string(o.loc.line) + ")");
        out.push_back(e);
    });
    // Rows may stand in any order in the file; the result is by race number.
    std::sort(out.begin(), out.end(), [](const RaceEntry& a, const RaceEntry& b) { return a.race < b.race; });
    return out;
}

std::vector<VehicleDesc> parseVehicleTable(const std::string& text, const std::string& path) {
    static const std::vector<std::string> styles = {"sedan", "pickup", "bus",  "monster", "sports", "van",
                                                    "jeep",  "truck",  "muscle", "buggy", "coupe", "hyper"};
    std::vector<VehicleDesc> out;
    eachLine(text, path, [&](const std::vector<std::string>& t, const SourceLoc& loc) {
        if (t.size() != 10 && t.size() != 11)
            throw DescriptionError(loc, "expected: KIND N \"NAME\" STYLE RRGGBB SPEED POWER CHARGE PRICE MASS [UPGRADE]");
        VehicleDesc v;
        v.loc = loc;
        v.kind = t[0];
        if (v.kind != "vehicle" && v.kind != "super" && v.kind != "opponent" && v.kind != "derby")
            throw DescriptionError(loc, "kind is vehicle, super, opponent or derby, not \"" + v.kind + "\"");
        v.number = wholeNumber(t[1], loc, "vehicle number");
        v.name = t[2];
        v.style = t[3];
        if (std::find(styles.begin(), styles.end(), v.style) == styles.end())
            throw DescriptionError(loc, "no style \"" + v.style + "\"");
        v.paint = t[4];
        if (v.paint.size() != 6 || v.paint.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw DescriptionError(loc, "paint is RRGGBB, got \"" + v.paint + "\"");
        v.speed = wholeNumber(t[5], loc, "speed");
        v.power = wholeNumber(t[6], loc, "power");
        v.charge = wholeNumber(t[7], loc, "charge");
        v.price = wholeNumber(t[8], loc, "price");
        // The upper limit leaves room for the upgrade: 90 + 10 shows as 100.
        for (int f : {v.speed, v.power, v.charge})
            if (f < 0 || f > 90) throw DescriptionError(loc, "garage figures are 0..90 (an upgrade adds 10)");
        if (v.price < 0) throw DescriptionError(loc, "price must not be negative");
        v.mass = wholeNumber(t[9], loc, "mass");
        if (v.mass < 500 || v.mass > 12000) throw DescriptionError(loc, "mass is 500..12000 kg");
        // Without an eleventh token the upgrade price keeps its default of 0.
        if (t.size() == 11) v.upgradePrice = wholeNumber(t[10], loc, "upgrade price");
        if (v.upgradePrice < 0) throw DescriptionError(loc, "upgrade price must not be negative");
        const bool range = (v.kind == "vehicle" && v.number >= 0 && v.number <= 11) ||
                           (v.kind == "super" && v.number >= 15 && v.number <= 18) ||
                           (v.kind == "opponent" && v.number >= 0 && v.number <= 2) ||
                           (v.kind == "derby" && v.number >= 0 && v.number <= 4);
        if (!range) throw DescriptionError(loc, v.kind + " numbers are " +
                                                    (v.kind == "vehicle" ? "0..11" : v.kind == "super" ? "15..18" : v.kind == "opponent" ? "0..2" : "0..4"));
        // Numbers are unique within a kind, so "vehicle 0" and "derby 0" can stand side by side.
        for (const VehicleDesc& o : out)
            if (o.kind == v.kind && o.number == v.number)
                throw DescriptionError(loc, v.kind + " " + t[1] + " given twice (first at line " + std::to_string(o.loc.line) + ")");
        out.push_back(v);
    });
    return out;
}

void checkCatalogue(const Catalogue& c, const std::string& raceTablePath) {
    for (int n = 0; n < 50; ++n)
        if (!c.level(n)) throw DescriptionError(SourceLoc{"content/levels", 0}, "level " + std::to_string(n) + " is not described");
    if (c.races.size() != 20) throw DescriptionError(SourceLoc{raceTablePath, 0}, "every race level 0..19 needs a track");
    for (const RaceEntry& r : c.races) {
        const LevelDesc* l = c.level(r.track);
        // Tracks from parseRaceTable lie in 0..49 and were found by the loop above; a catalogue
        // put together by hand can still bring another number here.
        if (!l) throw DescriptionError(r.loc, "track " + std::to_string(r.track) + " is not described");
        // The race looks for its start where the track's own mode looks, so both find the same one.
        const bool first = raceStartsUnderFirstChild(r.race);
        // For example, race 10 needs a mode 0 track, while race 2 on that same track is refused by
        // the next test.
        if (first && l->mode != 0)
            throw DescriptionError(r.loc, "race " + std::to_string(r.race) + " looks for its start under the track's first child: its track must be a ramp level (0..9)");
        if (!first && l->mode == 0)
            throw DescriptionError(r.loc, "race " + std::to_string(r.race) + " looks for its start directly under the track: a ramp level (0..9) cannot serve");
    }
}

Catalogue readCatalogue(const std::string& contentDir) {
    Catalogue c;
    const fs::path levels = fs::path(contentDir) / "levels";
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code the iterator's constructor does not throw when the folder cannot be
    // opened: it yields an end iterator, the loop is skipped and the check after it reports the
    // reason.
    for (const auto& e : fs::directory_iterator(levels, ec))
        if (e.path().extension() == ".lvl") files.push_back(e.path());
    if (ec) throw DescriptionError(SourceLoc{levels.string(), 0}, "cannot list the folder: " + ec.message());
    // Directory order is unspecified. Sorting fixes which of two files describing the same level
    // is blamed, whatever the machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        FileDesc fd = parseLevelFileAt(f.string());
        for (LevelDesc& l : fd.levels) {
            // `prev` points into c.levels, so it is used before the push_back below, which may
            // move the elements.
            if (const LevelDesc* prev = c.level(l.number))
                throw DescriptionError(l.loc, "level " + std::to_string(l.number) + " is also described at " + prev->loc.str());
            c.levels.push_back(std::move(l));
        }
    }
    std::sort(c.levels.begin(), c.levels.end(), [](const LevelDesc& a, const LevelDesc& b) { return a.number < b.number; });
    const std::string races = (levels / "race.tbl").string();
    c.races = parseRaceTable(readText(races), races);
    const std::string vehicles = (fs::path(contentDir) / "vehicles" / "vehicles.tbl").string();
    c.vehicles = parseVehicleTable(readText(vehicles), vehicles);
    checkCatalogue(c, races);
    return c;
}

} // namespace levelgen
