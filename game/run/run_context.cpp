/*
 * Holds the static state behind the run headers and the lookups that lead to the running level.
 * RunContext::current searches for the context and keeps it in a static Ref, while RunLink gives
 * each caller its own Ref and limits how often a search is made. The garage flags are statics too,
 * so a change of scene does not clear them; their reset functions do. The reflect functions tie
 * field names to the members of the level table and the panels.
 */
#include "game/run/run_context.hpp"

#include "game/run/garage_choice.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

Ref<RunContext> RunContext::instance_;
void (*RunHooks::openCompleteButtons)() = nullptr;

bool BusSelectionFlags::VideoVehicle = false;
bool BusSelectionFlags::MenuSelected = false;
int BusSelectionFlags::vehicleIndex = 0;

void BusSelectionFlags::reset() {
    VideoVehicle = MenuSelected = false;
    vehicleIndex = 0;
}

bool SuperCarSelectionFlags::VideoVehicle = false;
bool SuperCarSelectionFlags::MenuSelected = false;

void SuperCarSelectionFlags::reset() { VideoVehicle = MenuSelected = false; }

// The index is read from the item's parent, not from the item: if the parent's sibling index is 2,
// the result is 2. An item without a parent gives 0, which a caller cannot tell from a first
// place.
int GarageShowroom::itemIndex(const GameObject& item) {
    const Transform* box = item.transform().parent();
    return box ? box->siblingIndex() : 0;
}

RunContext* RunContext::current() {
    if (!instance_) instance_ = GameObject::findObjectOfType<RunContext>(true);
    return instance_.get();
}

VehicleController* RunContext::playerController() const {
    // Null covers both a missing player and a player without the component, so callers need a
    // single test.
    return Player ? Player->getComponent<VehicleController>() : nullptr;
}

RunContext* RunLink::get() {
    // Starting from -1, the first call searches at once. A miss at 10.0 s makes calls return null
    // without a search until 10.5 s. A hit moves the time on as well.
    if (!ctx_ && Time::time() >= nextLookup_) {
        ctx_ = RunContext::current();
        nextLookup_ = Time::time() + 0.5f;
    }
    return ctx_.get();
}

void LevelData::reflect(TypeInfo<LevelData>& t) {
    t.field("Name", &LevelData::Name)
        .field("Time", &LevelData::Time)
        .field("StartingPosition", &LevelData::StartingPosition)
        .field("RewardCash", &LevelData::RewardCash)
        .field("Obj", &LevelData::Obj);
}

void UIObj::reflect(TypeInfo<UIObj>& t) {
    t.field("GamePlayScreen", &UIObj::GamePlayScreen)
        .field("MainCavas", &UIObj::MainCavas)
        .field("PauseScreen", &UIObj::PauseScreen)
        .field("MultiPlayerCompScreen", &UIObj::MultiPlayerCompScreen)
        .field("LevelCompleteScreen", &UIObj::LevelCompleteScreen)
        .field("AllLevelComplete", &UIObj::AllLevelComplete)
        .field("LevelFailScreen", &UIObj::LevelFailScreen)
        .field("RateUsScreen", &UIObj::RateUsScreen)
        .field("WatchVideoScreen", &UIObj::WatchVideoScreen)
        .field("ReSpawnByVideoScreen", &UIObj::ReSpawnByVideoScreen)
        .field("HealthVideo", &UIObj::HealthVideo)
        .field("helpPanel", &UIObj::helpPanel)
        .field("ParkingUI", &UIObj::ParkingUI)
        .field("canvas2", &UIObj::canvas2)
        .field("StuntModeComplete", &UIObj::StuntModeComplete)
        .field("ResumeCount", &UIObj::ResumeCount)
        .field("ObjectivePanel", &UIObj::ObjectivePanel)
        .field("ProgressBar", &UIObj::ProgressBar)
        .field("TryVehicle", &UIObj::TryVehicle)
        .field("SurpriseLevelComplete", &UIObj::SurpriseLevelComplete)
        .field("failGuid", &UIObj::failGuid)
        .field("UIsignalNo", &UIObj::UIsignalNo)
        .field("HealthBar", &UIObj::HealthBar)
        .field("SpeedBar", &UIObj::SpeedBar)
        .field("TimeText", &UIObj::TimeText)
        .field("LCTimeText", &UIObj::LCTimeText)
        .field("CashText", &UIObj::CashText)
        .field("TotalCash", &UIObj::TotalCash)
        .field("DoubleReward", &UIObj::DoubleReward)
        .field("VehicleInput", &UIObj::VehicleInput);
}

} // namespace game
