// (being written) run start
#include "game/gameplay/main_script.hpp"

namespace game {

void MainScript::onEnable() {}
void MainScript::StartObjective() {}
void MainScript::ContinueGame() {}
void MainScript::StartGameNow() {}
void MainScript::StartGame() {}
Routine MainScript::startTheGame() { co_return; }
void MainScript::reflectRunStart(TypeInfo<MainScript>& t) {}

} // namespace game
