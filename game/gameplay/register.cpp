#include "game/gameplay/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/gameplay/loading_scene.hpp"
#include "game/gameplay/main_script.hpp"

namespace game {

void registerGameplayTypes() {
    Reflection::registerClass<MainScript, Behaviour>("MainScript");
    Reflection::registerClass<LoadingScene, Behaviour>("LoadingScene");
    registerCutsceneTypes();
    registerControlTypes();
}

} // namespace game
