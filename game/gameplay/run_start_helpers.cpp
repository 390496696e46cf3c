/*
 * Three components that switch objects on or off. The first two decide once, in awake, one by the
 * multiplayer flag and the other by the current mode; the third starts a timed routine at each
 * enable.
 */
#include "game/gameplay/run_start_helpers.hpp"

#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

void TurnOffLevelTxtPvp::awake() {
    if (DataStorage::MultiPlayerMode) gameObject().setActive(false);
}

void TurnOffLevelTxtPvp::reflect(TypeInfo<TurnOffLevelTxtPvp>&) {}

void TurnOffObjects::awake() {
    if (DataStorage::Current_Mode() != Mode::Pvp) return;
    for (const Ref<GameObject>& g : ObjectsToClose)
        if (g) g->setActive(false);
}

void TurnOffObjects::reflect(TypeInfo<TurnOffObjects>& t) { t.field("ObjectsToClose", &TurnOffObjects::ObjectsToClose); }

void DelayAppear::onEnable() { startRoutine(Appear(), "Appear"); }

Routine DelayAppear::Appear() {
    // delay is read as the wait begins, item and show only after it.
    co_await WaitForSeconds(delay);
    if (item) item->setActive(show);
}

void DelayAppear::reflect(TypeInfo<DelayAppear>& t) {
    t.field("item", &DelayAppear::item).field("delay", &DelayAppear::delay).field("show", &DelayAppear::show);
}

} // namespace game
