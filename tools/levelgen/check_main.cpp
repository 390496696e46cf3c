// skyramp-levelcheck: validates generated levels (see check.hpp).
//   skyramp-levelcheck --content DIR (--level N | --all) [--no-drive] [--report FILE]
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
        e.endsOnJump |= x.final;
        e.jumps.push_back(x);
    }
    return e;
}

// The drive hears nothing: every sound a prefab names ("Audio/engine", ...) resolves to a short
// silent clip, so the templates load without the game's synthesised sounds.
void silentClips() {
    Assets::registerLoader(AudioClip::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        return AudioClip::create(path, std::vector<float>(441, 0.0f), 44100);
    });
}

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

int main(int argc, char** argv) {
    {
        // The special modes' runs (check_modes.hpp): --derby N, --free, --race N, --modes.
        std::vector<std::string> args(argv + 1, argv + argc);
        std::string content;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--content") content = args[i + 1];
        if (!content.empty()) {
            silentClips();
            if (const int rc = levelgen::runModeChecks(args, content); rc >= 0) return rc;
        }
    }
    std::string dir, report;
    int only = -1;
    bool all = false, drive = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) dir = argv[++i];
        else if (a == "--level" && i + 1 < argc) only = std::atoi(argv[++i]);
        else if (a == "--all") all = true;
        else if (a == "--no-drive") drive = false;
        else if (a == "--report" && i + 1 < argc) report = argv[++i];
        else {
            std::fprintf(stderr, "usage: skyramp-levelcheck --content DIR (--level N | --all) [--no-drive] [--report FILE]\n");
            return 2;
        }
    }
    if (dir.empty() || (only < 0 && !all)) {
        std::fprintf(stderr, "usage: skyramp-levelcheck --content DIR (--level N | --all) [--no-drive] [--report FILE]\n");
        return 2;
    }
    // One manifest per mode, written by the generator's jobs.
    json manifest = {{"levels", json::array()}};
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
    std::ostringstream table;
    table << "| level | mode | length (m) | time (s) | AI time (s) | jumps: take-off / needed (km/h) |\n|---|---|---|---|---|---|\n";
    for (const json& lj : manifest.at("levels")) {
        const int n = lj.at("number");
        if (!all && n != only) continue;
        // A fresh world per level, so one level's objects never meet another's.
        Engine eng;
        levelgen::registerAllContentTypes();
        silentClips();
        Resources::setRoot(dir);
        const levelgen::LevelExpectation e = expectationOf(lj);
        levelgen::CheckResult r;
        const std::string file = dir + "/" + lj.at("file").get<std::string>();
        auto parsed = parseSceneFile(file);
        GameObject* tmpl = nullptr;
        if (!parsed.data) r.errors.push_back(parsed.error);
        else {
            std::string err;
            tmpl = buildPrefab(*parsed.data, templateScene(), err);
            if (!tmpl) r.errors.push_back(err);
        }
        if (tmpl) {
            levelgen::checkStructure(*tmpl, e, r);
            if (drive && r.ok()) levelgen::checkDrive(*tmpl, e, levelgen::driveBudget(lj.at("time").get<int>()), r);
        }
        std::printf("level %d (%s): %s", n, lj.at("source").get<std::string>().c_str(), r.ok() ? "ok" : "FAILED");
        if (r.drove && r.reached) std::printf(", AI %.1f s of %.0f", r.aiSeconds, levelgen::driveBudget(lj.at("time").get<int>()));
        if (r.respawns) std::printf(", %d respawn(s)", r.respawns);
        std::printf("\n");
        for (const std::string& m : r.errors) std::printf("  %s\n", m.c_str());
        (r.ok() ? passed : failed)++;
        table << "| " << n << " | " << lj.at("mode").get<int>() << " | " << lj.at("length").get<double>() << " | " << lj.at("time").get<int>() << " | ";
        if (r.drove && r.reached) {
            char b[32];
            std::snprintf(b, sizeof b, "%.1f%s", r.aiSeconds, r.respawns ? " (respawned)" : "");
            table << b;
        } else table << "—";
        table << " | ";
        for (size_t j = 0; j < r.jumps.size(); ++j)
            table << (j ? ", " : "") << (r.jumps[j].gotKmh < 0 ? std::string("—") : std::to_string(int(r.jumps[j].gotKmh))) << "/"
                  << int(r.jumps[j].needKmh);
        table << " |\n";
    }
    if (!report.empty()) {
        std::ofstream out(report);
        out << table.str() << "\n";
        for (int m = 0; m < 5; ++m) out << "- Mode " << m << ": " << lookSentence(m) << "\n";
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
