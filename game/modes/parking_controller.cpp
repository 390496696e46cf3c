/*
 * Reacts to visitors staying in or leaving a parking bay's trigger. While the player stands still
 * inside, it puts this bay's completion data into RunContext and opens the panel kept there;
 * ParkingUI then counts the time and ends the level. The panel is not the bay's own, so the bay
 * has to name itself in ParkingPointer.
 */
#include "game/modes/parking_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/modes/arena_contact.hpp"
#include "game/modes/parking_ui.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

namespace {
// Called again and again while a visitor stays, so it touches an object only when its state has to
// change.
void show(const Ref<GameObject>& g, bool on) {
    if (g && g->activeSelf() != on) g->setActive(on);
}
} // namespace

void ParkingController::onTriggerStay(Collider& other) {
    GameObject& visitor = arenaVisitor(other);
    if (visitor.tag().empty() || visitor.compareTag("Untagged")) return;
    RunContext* ms = RunContext::current();
    if (!ms) return;
    const Ref<GameObject>& panel = ms->CanvasObj.ParkingUI;
    if (visitor.compareTag("Player")) {
        show(ms->applyBrakesDialog, true);
        show(ms->handbrakeBtn, true);
        const Rigidbody* rb = visitor.getComponent<Rigidbody>();
        const Vec3 v = rb ? rb->velocity() : Vec3(0);
        // Compared as squares: 0.8 m/s gives 0.64 and counts as still, 1.2 gives 1.44 and does
        // not. A player without a rigidbody counts as still.
        if (glm::dot(v, v) < kStillSpeedSq && !DataStorage::level_complete) {
            show(ms->applyBrakesDialog, false);
            show(panel, true);
            ms->OC = OnComplete;
            ms->CampPos = FinishPos;
            if (panel)
                if (auto* ui = panel->getComponent<ParkingUI>()) ui->ParkingPointer = &gameObject();
            return;
        }
    }
    // A player who moves again ends up here; the closed panel starts its bar from zero when it
    // next opens.
    show(panel, false);
}

void ParkingController::onTriggerExit(Collider& other) {
    if (!arenaVisitor(other).compareTag("Player")) return;
    if (RunContext* ms = RunContext::current()) show(ms->applyBrakesDialog, false);
}

void ParkingController::reflect(TypeInfo<ParkingController>& t) {
    t.field("FinishPos", &ParkingController::FinishPos)
        .field("OnComplete", &ParkingController::OnComplete)
        .field("angleRange", &ParkingController::angleRange)
        .field("maxDistance", &ParkingController::maxDistance);
}

} // namespace game
