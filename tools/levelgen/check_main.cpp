// skyramp-levelcheck: validates generated levels (see check.hpp).
//   skyramp-levelcheck --content DIR (--level N | --all) [--no-drive] [--no-keyboard] [--vehicle N | --keyboard-only] [--report FILE]
// DIR is the generated content folder (with levels-<mode>.json and the pack sources beside it). Prints one line per level and
// exits non-zero when any level fails.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/assets.hpp"
#include "engine/core/game_object.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "tools/levelgen/check.hpp"
#include "tools/levelgen/check_modes.hpp"
#include "tools/levelgen/register_all.hpp"

using namespace engine;
using nlohmann::json;

namespace {

// Turns one manifest entry into what the checks compare the level against. The top-level fields go
// through at(), so a missing one throws instead of defaulting to a value that would quietly change
// the check.
levelgen::LevelExpectation expectationOf(const json& j) {
    levelgen::LevelExpectation e;
    e.number = j.at("number");
    e.mode = j.at("mode");
    e.raceTrack = j.at("raceTrack");
    e.startUnderFirstChild = j.at("startUnderFirstChild");
    for (const json& jj : j.at("jumps")) {
        levelgen::JumpExpectation x;
        x.takeoff = Vec3(jj["takeoff"][0], jj["takeoff"][1], jj["takeoff"][2]);
        x.yaw = jj["yaw"];
        x.speedKmh = jj["speed"];
        x.final = jj["final"];
        // endsOnJump is not in the manifest: it is derived here, and one final jump anywhere in
        // the list sets it. A level with no jumps keeps the default false.
        e.endsOnJump |= x.final;
        e.jumps.push_back(x);
    }
    return e;
}

// The drive hears nothing: every sound a prefab names ("Audio/engine", ...) resolves to a short
// silent clip, so the templates load without the game's synthesised sounds.
void silentClips() {
    // 441 zero samples at 44100 Hz make a 10 ms clip. The path is not opened, so a sound name with
    // no file behind it still resolves.
    Assets::registerLoader(AudioClip::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        return AudioClip::create(path, std::vector<float>(441, 0.0f), 44100);
    });
}

// One sentence on the look of each mode for the report. The default branch serves mode 4, the last
// that main asks for.
const char* lookSentence(int mode) {
    switch (mode) {
    case 0: return "Mega ramps of striped kickers over a grey-blue city of towers, wide roads and long drops onto landing pads.";
    case 1: return "Dark red roads through a fiery canyon of black and rust cliffs over glowing lava, with flames on the peaks.";
    case 2: return "Winding elevated dirt roads on wooden pillars above a green forest floor and tall round-canopied trees.";
    case 3: return "Yellow-edged stunt tracks with loops, banked spirals, collapsing stretches and flying pieces, between grandstands and flags.";
    default: return "Dark neon-edged tracks floating in a void of glowing beacons and rings, with no ground below.";
    }
}

} // namespace

// Tries the special mode runs first, then reads the options, merges the manifests, picks the
// vehicles and checks the levels one by one. Outside the special runs it returns 0 when no level
// failed, 1 when at least one did, and 2 when the arguments, a manifest or the garage vehicles
// could not be used.
int main(int argc, char** argv) {
    {
        // The special modes' runs (check_modes.hpp): --derby N, --free, --race N, --modes.
        std::vector<std::string> args(argv + 1, argv + argc);
        std::string content;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--content") content = args[i + 1];
        // This has to come before the option loop below, which answers a flag it doesn't know,
        // such as --derby, with the usage text and exit code 2. A negative result from
        // runModeChecks hands control on to the ordinary level checks; zero or more is the exit
        // code.
        if (!content.empty()) {
            silentClips();
            if (const int rc = levelgen::runModeChecks(args, content); rc >= 0) return rc;
        }
    }
    std::string dir, report;
    int only = -1;
    bool all = false, drive = true, keyboard = true;
    int onlyVehicle = -1;   // -1 the three, -2 none (the keyboard bot alone)
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // "--content" falls through to the usage branch instead of reading past argv.
        if (a == "--content" && i + 1 < argc) dir = argv[++i];
        else if (a == "--level" && i + 1 < argc) only = std::atoi(argv[++i]);
        else if (a == "--all") all = true;
        else if (a == "--no-drive") drive = false;
        else if (a == "--no-keyboard") keyboard = false;
        else if (a == "--vehicle" && i + 1 < argc) onlyVehicle = std::atoi(argv[++i]);
        else if (a == "--keyboard-only") onlyVehicle = -2;
        else if (a == "--report" && i + 1 < argc) report = argv[++i];
        else {
            std::fprintf(stderr, "usage: skyramp-levelcheck --content DIR (--level N | --all) [--no-drive] [--no-keyboard] [--vehicle N | --keyboard-only] [--report FILE]\n");
            return 2;
        }
    }
    if (dir.empty() || (only < 0 && !all)) {
        std::fprintf(stderr, "usage: skyramp-levelcheck --content DIR (--level N | --all) [--no-drive] [--no-keyboard] [--vehicle N | --keyboard-only] [--report FILE]\n");
        return 2;
    }
    // One manifest per mode, written by the generator's jobs.
    json manifest = {{"levels", json::array()}};
    // All five manifests must be readable even for a single --level, since the number alone
    // doesn't tell which mode holds it. Entries are appended in mode order, which is also the
    // order of the output.
    for (int m = 0; m < 5; ++m) {
        const std::string path = dir + "/levels-" + std::to_string(m) + ".json";
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "skyramp-levelcheck: %s: cannot read (build the content first)\n", path.c_str());
            return 2;
        }
        try {
            json part;
            in >> part;
            for (const json& l : part.at("levels")) manifest["levels"].push_back(l);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "skyramp-levelcheck: %s: %s\n", path.c_str(), e.what());
            return 2;
        }
    }

    int passed = 0, failed = 0;
    std::ostringstream table, setPieces;
    std::vector<levelgen::ValidationVehicle> vehicles;
    {
        // This Engine lives only for reading the garage prefabs and is gone before run() below
        // creates its own. The vehicles list outlives it because it holds plain strings and
        // numbers.
        Engine eng;
        levelgen::registerAllContentTypes();
        silentClips();
        Resources::setRoot(dir);
        std::string err;
        if (drive) vehicles = levelgen::validationVehicles(err);
        // One vehicle or none, for tuning a level by hand.
        if (onlyVehicle != -1) {
            // With --keyboard-only the value is -2, which no garage vehicle has, so the list
            // empties and the AI drives fall away. With --vehicle N a vehicle that already fills a
            // role keeps its role name.
            std::erase_if(vehicles, [&](const levelgen::ValidationVehicle& v) { return v.number != onlyVehicle; });
            // A vehicle outside the three picks gets the role "chosen". Its top speed and mass can
            // stay 0 because only the number is used from here on, for the path and the labels.
            if (onlyVehicle >= 0 && vehicles.empty()) vehicles.push_back({"chosen", onlyVehicle, 0, 0});
            if (onlyVehicle >= 0) keyboard = false;
        }
        if (!err.empty()) {
            std::fprintf(stderr, "skyramp-levelcheck: %s\n", err.c_str());
            return 2;
        }
    }
    table << "| level | mode | length (m) | time (s) |";
    for (const auto& v : vehicles) table << " " << v.role << ": vehicle " << v.number << " (s) |";
    table << " keyboard bot, vehicle 0 (s) | jumps: take-off / needed (km/h), " << (vehicles.empty() ? "" : vehicles.front().role) << " |\n|---|---|---|---|";
    // The line above closes the four fixed columns; this adds one per vehicle plus two, for the
    // keyboard bot and the jumps. Three vehicles give 4 + 5 = 9 columns.
    for (size_t i = 0; i < vehicles.size() + 2; ++i) table << "---|";
    table << "\n";
    for (const json& lj : manifest.at("levels")) {
        const int n = lj.at("number");
        if (!all && n != only) continue;
        const levelgen::LevelExpectation e = expectationOf(lj);
        const std::string file = dir + "/" + lj.at("file").get<std::string>();
        const float budget = levelgen::driveBudget(lj.at("time").get<int>());
        // A fresh world for each drive, so one drive's objects never meet another's.
        auto run = [&](levelgen::CheckResult& r, const levelgen::DriveSpec* how) {
            // The Engine and the template built under it end with this call, so whatever must
            // survive goes into r. Types, the silent loader and the content root are set up again
            // for each Engine. A level that fails to load leaves its error in r and skips the
            // check.
            Engine eng;
            levelgen::registerAllContentTypes();
            silentClips();
            Resources::setRoot(dir);
            auto parsed = parseSceneFile(file);
            GameObject* tmpl = nullptr;
            if (!parsed.data) r.errors.push_back(parsed.error);
            else {
                std::string err;
                tmpl = buildPrefab(*parsed.data, templateScene(), err);
                if (!tmpl) r.errors.push_back(err);
            }
            if (!tmpl) return;
            // A null `how` asks for the structure check, anything else for a drive.
            if (!how) levelgen::checkStructure(*tmpl, e, r);
            else levelgen::checkDrive(*tmpl, e, budget, r, *how);
        };
        levelgen::CheckResult structure;
        run(structure, nullptr);
        // A copy, so drive errors added below don't alter structure.ok(). The keyboard bot
        // therefore still gets its tries after a vehicle has failed.
        std::vector<std::string> errors = structure.errors;
        std::vector<levelgen::CheckResult> drives;
        if (drive && structure.ok())
            for (const auto& v : vehicles) {
                levelgen::DriveSpec how;
                how.vehicle = v.path();
                // One result is added per vehicle, in the same order, so drives[i] belongs to
                // vehicles[i] when the times are printed.
                drives.emplace_back();
                run(drives.back(), &how);
                for (const std::string& m : drives.back().errors) errors.push_back("vehicle " + std::to_string(v.number) + ": " + m);
            }
        // The keyboard bot: a person's three tries, each with its own reactions.
        levelgen::CheckResult person;
        int tries = 0;
        if (drive && keyboard && structure.ok()) {
            static const game::KeyboardStyle kTries[] = {
                [] { game::KeyboardStyle s; return s; }(),
                [] { game::KeyboardStyle s; s.reaction = 0.3f; s.tapGain = 1.2f; return s; }(),
                [] { game::KeyboardStyle s; s.reaction = 0.15f; s.blind = 50; s.pace.lateral = 4.0f; return s; }(),
            };
            for (const game::KeyboardStyle& style : kTries) {
                levelgen::DriveSpec how;
                how.driver = levelgen::Driver::Keyboard;
                how.maxRespawns = levelgen::kPlayerRespawns;
                how.style = style;
                // Cleared before each try so errors and falls from the last one don't carry over.
                // After the loop `person` holds the first clean finish or, failing that, the third
                // try.
                person = {};
                ++tries;
                run(person, &how);
                if (person.reached && person.ok()) break;
            }
            // One clean finish is enough: errors of earlier tries are then dropped. If none
            // succeeds, only the last try's errors are reported.
            if (!(person.reached && person.ok()))
                for (const std::string& m : person.errors) errors.push_back("keyboard bot, try " + std::to_string(tries) + ": " + m);
        }
        const bool ok = errors.empty();
        std::printf("level %d (%s): %s", n, lj.at("source").get<std::string>().c_str(), ok ? "ok" : "FAILED");
        for (size_t i = 0; i < drives.size(); ++i)
            if (drives[i].reached) std::printf(", vehicle %d %.1f s", vehicles[i].number, drives[i].aiSeconds);
        if (person.drove && person.reached) std::printf(", keyboard %.1f s (try %d)", person.aiSeconds, tries);
        if (drive) std::printf(" of %.0f", budget);
        // What the first drive went through of the level's set pieces (every drive takes the same route).
        const std::string pieces = drives.empty() ? std::string() : drives.front().setPieces;
        if (!pieces.empty()) {
            std::printf("; set pieces: %s", pieces.c_str());
            setPieces << "- level " << n << ": " << pieces << "\n";
        }
        std::printf("\n");
        for (const std::string& m : errors) std::printf("  %s\n", m.c_str());
        (ok ? passed : failed)++;
        table << "| " << n << " | " << lj.at("mode").get<int>() << " | " << lj.at("length").get<double>() << " | " << lj.at("time").get<int>() << " | ";
        // Writes one time cell, or a dash for a drive that was skipped, missed the finish or had
        // errors. A finish in 41.27 s with a respawn on the second try reads "41.3 (respawned)
        // (try 2)". The comma with void() lets the early return match the lambda's void result.
        auto cell = [&](const levelgen::CheckResult& r, const char* extra) {
            if (!(r.drove && r.reached && r.ok())) return table << "— | ", void();
            char b[48];
            std::snprintf(b, sizeof b, "%.1f%s%s", r.aiSeconds, r.respawns ? " (respawned)" : "", extra);
            table << b << " | ";
        };
        for (const auto& d : drives) cell(d, "");
        char triesText[24] = "";
        if (tries > 1) std::snprintf(triesText, sizeof triesText, " (try %d)", tries);
        cell(person, triesText);
        // Jump speeds come from the first vehicle's drive, as the header says. Both numbers are
        // cut to whole km/h, so 84.2 against a needed 84.9 shows as 84/84; a jump never reached
        // has -1 and shows a dash.
        if (!drives.empty())
            for (size_t j = 0; j < drives.front().jumps.size(); ++j)
                table << (j ? ", " : "") << (drives.front().jumps[j].gotKmh < 0 ? std::string("—") : std::to_string(int(drives.front().jumps[j].gotKmh)))
                      << "/" << int(drives.front().jumps[j].needKmh);
        table << " |\n";
    }
    // Written once after the last level, replacing an existing file of that name. With --level the
    // table holds just that level, while the five mode sentences are always included.
    if (!report.empty()) {
        std::ofstream out(report);
        out << table.str() << "\n";
        for (int m = 0; m < 5; ++m) out << "- Mode " << m << ": " << lookSentence(m) << "\n";
        if (!setPieces.str().empty()) out << "\nSet pieces the bot went through:\n\n" << setPieces.str();
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
