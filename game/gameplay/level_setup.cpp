// (being written) level set-up
#include "game/gameplay/main_script.hpp"

namespace game {

void MainScript::AfterEndModeCutScene() {}
Routine MainScript::SetupGame() { co_return; }
GameObject* MainScript::loadLevelObject(int mode, int n) { return nullptr; }
void MainScript::reflectSetup(TypeInfo<MainScript>& t) {}

} // namespace game
