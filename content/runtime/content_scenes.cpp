/*
 * Sets up the game's content for the engine: registers its assets, makes the content folder the
 * resource root and registers the scenes found there. Scenes without a JSON file are skipped, and
 * the returned string lists the others in table order, such as "Loading MainMenu".
 */
#include "content/runtime/content_scenes.hpp"

#include <filesystem>

#include "content/runtime/content_assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"

namespace game {

std::string registerContentScenes(const std::string& contentDir) {
    registerContentAssets();
    engine::Resources::setRoot(contentDir);
    std::string names;
    for (const char* scene : {"Loading", "GamePlay", "Splash", "UserConsent", "MainMenu"}) {
        const std::string file = (std::filesystem::path(contentDir) / "scenes" / (std::string(scene) + ".json")).string();
        if (!std::filesystem::exists(file)) continue;
        engine::registerSceneFile(scene, file);
        names += names.empty() ? scene : std::string(" ") + scene;
    }
    return names;
}

} // namespace game
