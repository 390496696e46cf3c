#pragma once
// The whole build-time generation: reads the content descriptions and writes the installed content
// folder (levels 20..24 and 27, vehicles, the "GamePlay" and "Loading" scenes), the pack sources
// (every other track, named by level number) and a manifest of the levels for the validator.
#include <string>
#include <vector>

#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/track_builder.hpp"

namespace levelgen {

struct GenerateOptions {
    std::string contentDir;   // the descriptions (source tree)
    std::string outDir;       // installed content (build tree)
    std::string packDir;      // pack sources (build tree)
    int mode = -1;            // only the levels of this mode (and their manifest); -1: all
    bool shared = true;       // vehicles, props and the scenes
};

// Needs an Engine and the registered types. Returns the level facts, by number; throws
// DescriptionError (or std::runtime_error) with the reason.
std::vector<LevelInfo> generateAll(const GenerateOptions& o);

// How a level is built: race tracks carry the opponent's start; where the start is looked up.
BuildOptions buildOptionsFor(const Catalogue& c, const LevelDesc& l);

// The manifest the validator reads (JSON): levels-<mode>.json beside the content.
std::string manifestText(const std::vector<LevelInfo>& levels, const Catalogue& c);

// Reads `text`, the generated file for `path`, through the game's loader (the prefab builder when
// `prefab`, else the scene builder) into a scratch scene and discards it; throws std::runtime_error
// with the loader's message when the game would refuse the file (a dangling reference, a scene event
// calling an operation its target lacks, ...). The generator does this before writing each file.
void loadBack(const std::string& path, const std::string& text, bool prefab);

// Writes `text` to `path` (folders made), replacing the file only when the text changed, so the
// build does not redo what depends on unchanged output.
void writeIfChanged(const std::string& path, const std::string& text);

} // namespace levelgen
