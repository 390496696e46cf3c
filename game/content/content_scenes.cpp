/*
 * Registers the game's scenes by name, each read from the JSON file of that name under the content
 * folder's scenes directory, after registering the asset loaders and setting the resource root.
 */
#include "game/content/content_scenes.hpp"

#include <filesystem>

#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "game/common/scene_names.hpp"
#include "game/content/content_assets.hpp"

namespace game {

std::string registerContentScenes(const std::string& contentDir) {
    registerContentAssets();
    engine::Resources::setRoot(contentDir);
    std::string names;
    // Every scene of the game whose file the content has: the screens arrive one by one.
    for (const char* scene : {Scenes::kLoading, Scenes::kGamePlay, Scenes::kSplash, Scenes::kUserConsent, Scenes::kMainMenu,
                              Scenes::kModeSelection, Scenes::kEnvSelection, Scenes::kLevelSelection, Scenes::kSelection,
                              Scenes::kSuperSelection, Scenes::kVsScreen}) {
        const std::string file = (std::filesystem::path(contentDir) / "scenes" / (std::string(scene) + ".json")).string();
        // A scene without a file is skipped, not treated as an error.
        if (!std::filesystem::exists(file)) continue;
        engine::registerSceneFile(scene, file);
        // Names are joined by single spaces; the result is empty when no file was found.
        names += names.empty() ? scene : std::string(" ") + scene;
    }
    return names;
}

} // namespace game
