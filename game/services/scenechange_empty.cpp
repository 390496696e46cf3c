/*
 * Offers reflection one method without parameters that loads a fixed scene, the splash screen.
 */
#include "game/services/scenechange_empty.hpp"

namespace game {

void ScenechangeEmpty::Chenge() { SceneManager::loadScene(kNextScene); }

void ScenechangeEmpty::reflect(TypeInfo<ScenechangeEmpty>& t) { t.method("Chenge", &ScenechangeEmpty::Chenge); }

} // namespace game
