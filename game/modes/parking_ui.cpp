/*
 * Counts the standstill and ends the level. onEnable empties the bar, so closing the panel
 * discards what was counted; update fills it by frame time and, once past 1, reports completion
 * and switches off the bay and the panel.
 */
#include "game/modes/parking_ui.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

void ParkingUI::onEnable() {
    fillValue = 0;
    if (LoadingBar) LoadingBar->setFillAmount(0);
}

void ParkingUI::update() {
    if (fillValue <= 1) {
        fillValue += Time::deltaTime() / kHoldSeconds;
        if (LoadingBar) LoadingBar->setFillAmount(std::clamp(fillValue, 0.0f, 1.0f));
    }
    // A full bar stays above 1, so without a run context the completion is tried again next frame.
    if (fillValue <= 1 || DataStorage::level_complete) return;
    RunContext* ms = RunContext::current();
    if (!ms) return;
    ms->OnLevelComplete(5);
    ms->startStairsFinish();
    if (ParkingPointer) ParkingPointer->setActive(false);
    gameObject().setActive(false);
}

void ParkingUI::reflect(TypeInfo<ParkingUI>& t) {
    t.field("LoadingBar", &ParkingUI::LoadingBar)
        .field("fillValue", &ParkingUI::fillValue)
        .field("ParkingPointer", &ParkingUI::ParkingPointer);
}

} // namespace game
