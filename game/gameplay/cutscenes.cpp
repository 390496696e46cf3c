// (being written) cutscenes
#include "game/gameplay/main_script.hpp"

namespace game {

void MainScript::startModeCutScene(int mode) {}
Routine MainScript::EndModeCutScene() { co_return; }
void MainScript::SkipModeCutScene() {}
void MainScript::SkipModeCutSceneByVideoAd() {}
Routine MainScript::CutsceneQuill() { co_return; }
void MainScript::skipBtnFun() {}
void MainScript::reflectCutscenes(TypeInfo<MainScript>& t) {}

} // namespace game
