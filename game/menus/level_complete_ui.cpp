// (being written) level complete panel
#include "game/menus/level_complete_ui.hpp"

namespace game {
Ref<LevelCompleteUI> LevelCompleteUI::instance;
void LevelCompleteUI::ButtonPress(const std::string&) {}
void LevelCompleteUI::ShowOffer() {}
void LevelCompleteUI::OfferClose() {}
void LevelCompleteUI::OpenDoubleReward() {}
void LevelCompleteUI::OpenCompleteButtons() {}
void LevelCompleteUI::DoubleNoThanks() {}
void LevelCompleteUI::NoThanks() {}
void LevelCompleteUI::ShowInterstitial() {}
void LevelCompleteUI::closePopupBtn(Ref<GameObject>) {}
void LevelCompleteUI::MoveToGarageScene() {}
void LevelCompleteUI::MoveToWorldSelection() {}
void LevelCompleteUI::MoveToHomeScene() {}
Routine LevelCompleteUI::WaitAndActive(float, Ref<GameObject>, bool) { co_return; }
void LevelCompleteUI::awake() {}
void LevelCompleteUI::onEnable() {}
void LevelCompleteUI::reflect(TypeInfo<LevelCompleteUI>&) {}
} // namespace game
