// (being written) controls
#include "game/gameplay/main_script.hpp"

namespace game {

void MainScript::update() {}
void MainScript::RacePressFun() {}
void MainScript::RaceReleaseFun() {}
void MainScript::brakePressFun() {}
void MainScript::brakeReleaseFun() {}
void MainScript::handBrakeBtnFUn() {}
void MainScript::CarBrackBtn() {}
void MainScript::CarControl(int value) {}
void MainScript::PauseButton() {}
void MainScript::ResumeButton(bool Ad) {}
void MainScript::ActualResume() {}
void MainScript::ShowAd() {}
void MainScript::ControlPanel(bool action) {}
void MainScript::JumpAction(bool Action) {}
void MainScript::RotateSky() {}
void MainScript::generateProper() {}
void MainScript::reflectControls(TypeInfo<MainScript>& t) {}

} // namespace game
