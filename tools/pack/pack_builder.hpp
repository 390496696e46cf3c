#pragma once
// Making signed track packs, at build time only (the skyramp-pack tool and tests; the game reads packs
// but never makes one). The layout is described in engine/services/pack_archive.hpp. Builds are reproducible: entries are sorted, timestamps fixed, and Ed25519
// signatures are deterministic, so the same inputs and key give the same bytes.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/pack_keys.hpp"

namespace engine {

struct PackInput {
    std::string name;    // entry name inside the pack ("27.json")
    std::string bytes;
};

// The prefab files of `dir`: every regular "*.json" file at its top level, sorted by name. Refuses a
// name that a pack may not hold and a "manifest.json" (the builder writes that one).
bool collectPackInputs(const std::filesystem::path& dir, std::vector<PackInput>& out, std::string& err);

// Checks the names, adds the manifest, zips and signs. `out` is written beside and moved into place.
bool buildPackFile(const std::vector<PackInput>& inputs, std::string_view packName, const PackSecretKey& key,
                   const std::filesystem::path& out, std::string& err);
bool buildPackBytes(const std::vector<PackInput>& inputs, std::string_view packName, const PackSecretKey& key,
                    std::string& out, std::string& err);

// The parts, without the name checks, so tests can make hostile packs that are validly signed.
std::string packManifestJson(const std::vector<PackInput>& inputs, std::string_view packName);
bool zipPackEntries(const std::vector<PackInput>& entries, std::string& zipBytes, std::string& err);
std::string signPackArchive(std::string_view zipBytes, const PackSecretKey& key);

} // namespace engine
