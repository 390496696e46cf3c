// Scene and prefab files: parsed, then built into a staging scene as the loader does (and as a
// prefab into the template scene when the file has one root), written back out, then discarded.
// Every type the generated content names is registered, and prefab and asset references resolve
// against the generated content folder, so the seeds build whole.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "tools/levelgen/register_all.hpp"

using namespace engine;

namespace {

Engine* engineOnce() {
    static Engine* eng = [] {
        auto* e = new Engine();
        levelgen::registerAllContentTypes();
        // Sounds resolve to a short silent clip, as in the level checker: no synthesis per input.
        Assets::registerLoader(AudioClip::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
            return AudioClip::create(path, std::vector<float>(64, 0.0f), 44100);
        });
        Resources::setRoot(SKYRAMP_FUZZ_CONTENT_DIR);
        fuzz::quietLog();
        return e;
    }();
    return eng;
}

void discard(Scene& s) {
    for (GameObject* g : std::vector<GameObject*>(s.rootObjects())) destroyImmediate(g);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engineOnce();
    const SceneParseResult parsed = parseSceneText(fuzz::text(data, size), "fuzz.json");
    if (!parsed.data) return 0;
    Scene staging("fuzz", false);
    if (buildScene(*parsed.data, staging).empty()) (void)writeSceneText(staging);
    discard(staging);
    if (sceneRootCount(*parsed.data) == 1) {
        Scene prefabs("fuzz-prefab", false);
        std::string err;
        if (GameObject* root = buildPrefab(*parsed.data, prefabs, err)) (void)writePrefabText(*root);
        discard(prefabs);
    }
    return 0;
}
