// Statics of screens and modes whose behaviour is built with the menus and the special modes.
#include "engine/core/game_object.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/bus_selection.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/track/spline_tweener.hpp"

namespace game {

// These initial values are applied once per program run. Loading another scene does not by itself
// reset them, so a vehicle index set in one screen can still be read in the next.
bool BusSelection::VideoVehicle = false;
bool BusSelection::MenuSelected = false;
int BusSelection::vehicleIndex = 0;
Ref<BusSelection> BusSelection::instance;

// Only the flags and the index are registered; `instance` is left out and is reached from C++
// alone.
void BusSelection::reflect(TypeInfo<BusSelection>& t) {
    t.staticField("VideoVehicle", &BusSelection::VideoVehicle)
        .staticField("MenuSelected", &BusSelection::MenuSelected)
        .staticField("vehicleIndex", &BusSelection::vehicleIndex);
}

int PVPModeLoading::OpponentIndex = 0;

void PVPModeLoading::reflect(TypeInfo<PVPModeLoading>& t) {
    t.staticField("OpponentIndex", &PVPModeLoading::OpponentIndex);
}

Ref<FreemodeManager> FreemodeManager::instance_;

// Gives null until awake() has stored an object, so callers must test the result.
FreemodeManager* FreemodeManager::Instance() { return instance_.get(); }

// The latest object to awake replaces the one stored before it.
void FreemodeManager::awake() { instance_ = this; }

void FreemodeManager::reflect(TypeInfo<FreemodeManager>& t) {
    using F = FreemodeManager;
    // Registered through the function, so a read asks for the object current at that moment and
    // `instance_` itself stays out of reflection.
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

// The flags and both events are static, so tweeners share one set: a flag raised through one is
// seen by the others.
bool SplineTweener::reachedWithoutAnim = false;
bool SplineTweener::reached = false;
bool SplineTweener::stop = false;
SceneEvent SplineTweener::startCutScene;
SceneEvent SplineTweener::destroyObjAcrion;

// The two scene events are not registered, only the three flags.
void SplineTweener::reflect(TypeInfo<SplineTweener>& t) {
    t.staticField("reachedWithoutAnim", &SplineTweener::reachedWithoutAnim)
        .staticField("reached", &SplineTweener::reached)
        .staticField("stop", &SplineTweener::stop);
}

} // namespace game
