// skyramp-levelgen: builds the game's generated content from the descriptions in content/.
//   skyramp-levelgen --content DIR --out DIR --pack DIR [--stamp FILE]
//   --mode M     only the levels of mode M (the build runs one job per mode, in parallel)
//   --shared 1   only the vehicles, props and scenes
// A description error stops it with the file, the line and what was wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/assets.hpp"
#include "tools/levelgen/generate.hpp"
#include "tools/levelgen/register_all.hpp"
#include "tools/levelgen/vocabulary.hpp"

int main(int argc, char** argv) {
    levelgen::GenerateOptions o;
    std::string stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--content") o.contentDir = argv[i + 1];
        else if (k == "--out") o.outDir = argv[i + 1];
        else if (k == "--pack") o.packDir = argv[i + 1];
        else if (k == "--stamp") stamp = argv[i + 1];
        else if (k == "--mode") o.mode = std::atoi(argv[i + 1]), o.shared = false;
        else if (k == "--shared") o.mode = 99, o.shared = true;
        else {
            std::fprintf(stderr, "skyramp-levelgen: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (o.contentDir.empty() || o.outDir.empty() || o.packDir.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: skyramp-levelgen --content DIR --out DIR --pack DIR [--mode M | --shared 1] [--stamp FILE]\n");
        return 2;
    }
    engine::Engine eng;
    levelgen::registerAllContentTypes();
    // Scenes name their sounds by path; the game synthesises them, the files only need the names.
    engine::Assets::registerLoader(engine::AudioClip::kAssetType, [](const std::string& path) -> std::shared_ptr<engine::Asset> {
        return engine::AudioClip::create(path, {0.0f}, 44100, 1);
    });
    try {
        const auto levels = levelgen::generateAll(o);
        std::printf("skyramp-levelgen: %zu levels", levels.size());
        if (!levelgen::skippedComponents().empty()) {
            std::printf("; made without (not registered yet):");
            for (const auto& c : levelgen::skippedComponents()) std::printf(" %s", c.c_str());
        }
        std::printf("\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!stamp.empty()) std::ofstream(stamp) << "done\n";
    return 0;
}
