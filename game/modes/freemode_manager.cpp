#include "game/modes/freemode_manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/text.hpp"

namespace game {

Ref<FreemodeManager> FreemodeManager::instance_;

FreemodeManager* FreemodeManager::Instance() { return instance_.get(); }

void FreemodeManager::awake() { instance_ = this; }

void FreemodeManager::reflect(TypeInfo<FreemodeManager>& t) {
    using F = FreemodeManager;
    t.staticProperty("Instance", &F::Instance);
    t.field("ParentDiamondPosers", &F::ParentDiamondPosers)
        .field("Picksups", &F::Picksups)
        .field("pickupParticles", &F::pickupParticles)
        .field("SequenceIndex", &F::SequenceIndex)
        .field("CurrentDiamond", &F::CurrentDiamond)
        .field("DiretionArrow", &F::DiretionArrow)
        .field("FreeMode_AdTime", &F::FreeMode_AdTime)
        .field("showadsbool", &F::showadsbool)
        .field("ads_watched", &F::ads_watched)
        .field("Gems_Acquired", &F::Gems_Acquired)
        .field("AdShowingPanel", &F::AdShowingPanel)
        .field("showadstext_Obj", &F::showadstext_Obj)
        .field("ContinueButton", &F::ContinueButton)
        .field("Title", &F::Title)
        .field("ADTimeDisplayer_Text", &F::ADTimeDisplayer_Text)
        .field("CoinParent", &F::CoinParent);
}

} // namespace game
