// (being written) outcome
#include "game/gameplay/main_script.hpp"

namespace game {

void MainScript::OnLevelComplete(float t) {}
void MainScript::AddReward() {}
void MainScript::DoubleReward() {}
void MainScript::levelCompleteScreen(float t) {}
void MainScript::OnLevelFail(const std::string& reason, float t) {}
void MainScript::OnLevelFails() {}
Routine MainScript::stairsFinish() { co_return; }
Routine MainScript::WaitAndActive(float sec, Ref<GameObject> obj, bool action) { co_return; }
void MainScript::OfferClose(const std::string& PressedButton) {}
void MainScript::NextLevelButton() {}
void MainScript::ContinueBtnFun() {}
void MainScript::ContinoueBtnFun() {}
void MainScript::RestartButton(bool Ad) {}
void MainScript::HomeButton(bool Ad) {}
void MainScript::moveToVehicleSelection() {}
void MainScript::EnvBtnFun() {}
void MainScript::MultplayerNextBtn() {}
void MainScript::NextCustom() {}
void MainScript::OpenCompleteButtons() {}
void MainScript::SurpriseLevelHome() {}
void MainScript::MoveToHomeScene() {}
void MainScript::MoveToGarageScene() {}
void MainScript::MoveToWorldSelection() {}
void MainScript::ModeSelection() {}
void MainScript::Pause_ModeBtn() {}
void MainScript::Pause_GarageBtn() {}
void MainScript::RateUsButton() {}
void MainScript::RateUsClose() {}
void MainScript::MoreAppsButton() {}
void MainScript::goToScene(const std::string& scene) {}
void MainScript::restoreVehicle() {}
void MainScript::restoreSurpriseLevel() {}
void MainScript::reflectOutcome(TypeInfo<MainScript>& t) {}

} // namespace game
