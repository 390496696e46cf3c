/*
 * Runs once when a track starts and acts on the race flag in DataStorage. Without a race the
 * object switches itself off and touches nothing else; in a race each reference is checked on its
 * own, so a track that lacks one still gets the other changes.
 */
#include "game/modes/multiplayer_mode.hpp"

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

void MultiplayerMode::start() {
    if (!DataStorage::MultiPlayerMode) {
        gameObject().setActive(false);   // the marker exists only for races
        return;
    }
    // Only the look and the collision go; the object itself stays active.
    if (auto* r = getComponent<MeshRenderer>()) r->setEnabled(false);
    if (auto* c = getComponent<MeshCollider>()) c->setEnabled(false);
    RunContext* ms = RunContext::current();
    if (ms && ms->Opponent && Waypoints)
        if (auto* ai = ms->Opponent->getComponent<AIDriver>()) ai->setRoute(Waypoints.get());
    if (FinishTrigger) FinishTrigger->setActive(true);
    for (const Ref<GameObject>& g : ObjectsToDisable)
        if (g) g->setActive(false);
}

void MultiplayerMode::reflect(TypeInfo<MultiplayerMode>& t) {
    t.field("Waypoints", &MultiplayerMode::Waypoints)
        .field("FinishTrigger", &MultiplayerMode::FinishTrigger)
        .field("ObjectsToDisable", &MultiplayerMode::ObjectsToDisable)
        .field("AiStartPos", &MultiplayerMode::AiStartPos);
}

} // namespace game
