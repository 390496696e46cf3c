/*
 * Fall zones sort what enters by tag and hand it on: the player to the run context's respawn, the
 * opponent to a delayed routine, props to removal. Checkpoints record their spawn transform in the
 * run context as PreviousCheckPoint, and the opponent's routine takes its heading from there. Both
 * classes do nothing to the vehicles when no run is current.
 */
#include "game/track/fall_and_checkpoint.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/track_common.hpp"

namespace game {

namespace {

void stillDynamic(GameObject& g) {
    if (auto* rb = g.getComponent<Rigidbody>()) {
        rb->setIsKinematic(false);
        rb->setVelocity(Vec3(0));
    }
}

} // namespace

void FailControll::onTriggerExit(Collider& other) { contacts_.exit(contactObject(other)); }

void FailControll::onTriggerEnter(Collider& other) {
    GameObject& g = contactObject(other);
    // Entries that contacts_ turns down are dropped; onTriggerExit reports leaving objects to the
    // same set, so the two must use the same contactObject.
    if (!contacts_.enter(g)) return;
    if (g.compareTag("woodBox") || g.compareTag("balls")) PropFell(&g);
    else if (g.compareTag("Player")) PlayerFell();
    else if (g.compareTag("Ai")) OpponentFell();
}

void FailControll::PropFell(GameObject* prop) {
    // The run is asked for generateProper before the fallen prop is destroyed; a null prop skips
    // only the destruction.
    if (RunContext* ms = RunContext::current()) ms->generateProper();
    if (prop) destroy(prop);
}

void FailControll::PlayerFell() {
    // Once the level is won or lost, a fall no longer starts a respawn.
    if (DataStorage::level_complete || DataStorage::Level_Fail) return;
    RunContext* ms = RunContext::current();
    if (!ms) return;
    ms->isCarCrash = true;
    ms->ReSpawnByVideo();
}

void FailControll::OpponentFell() {
    RunContext* ms = RunContext::current();
    if (!ms || !ms->Opponent) return;
    // The fall is halted at once, but the opponent is moved only after the routine's one-second
    // wait.
    stillDynamic(*ms->Opponent);
    startRoutine(putOpponentBack(), "putOpponentBack");
}

Routine FailControll::putOpponentBack() {
    co_await WaitForSeconds(1.0f);
    // The run and its opponent are looked up again, since either may have gone during the wait.
    RunContext* ms = RunContext::current();
    if (!ms || !ms->Opponent) co_return;
    GameObject& opp = *ms->Opponent;
    auto* ai = opp.getComponent<AIDriver>();
    if (!ai) co_return;
    const std::vector<Transform*> route = ai->waypoints();
    // A waypoint index outside the route, as with an empty route, leaves the opponent where it is.
    if (ai->currentWaypoint < 0 || ai->currentWaypoint >= int(route.size())) co_return;
    RespawnPoint = route[size_t(ai->currentWaypoint)];
    // Clears the speed picked up while falling during the wait, so the opponent does not carry it
    // to the waypoint.
    stillDynamic(opp);
    // The place comes from the opponent's waypoint, but the heading from the player's last
    // checkpoint, or from the opponent itself before there is one. Only yaw is kept, so it comes
    // back level.
    const float yaw = ms->PreviousCheckPoint ? ms->PreviousCheckPoint->eulerAngles().y : opp.transform().eulerAngles().y;
    opp.transform().setPositionAndRotation(RespawnPoint->position(), quatFromEuler(Vec3(0, yaw, 0)));
}

void FailControll::reflect(TypeInfo<FailControll>& t) {
    t.property("RespawnPoint", &FailControll::respawnPoint)
        .method("PlayerFell", &FailControll::PlayerFell)
        .method("OpponentFell", &FailControll::OpponentFell)
        .method("PropFell", &FailControll::PropFell);
}

void CheckPointController::start() {
    if (transform().childCount() > 0) spawnPoint = transform().child(0);
}

void CheckPointController::onTriggerEnter(Collider& other) {
    if (contactObject(other).compareTag("Player")) Take();
}

// Listeners of OnEnteringCheckpoint run before PreviousCheckPoint is updated, so they still see
// the earlier checkpoint.
void CheckPointController::Take() {
    RunContext* ms = RunContext::current();
    if (ms && ms->checkPointSound2) ms->checkPointSound2->play();
    OnEnteringCheckpoint.invoke();
    if (auto* c = getComponent<Collider>()) c->setEnabled(false);
    // Without a child to mark the spot, the checkpoint's own transform serves.
    if (ms) ms->PreviousCheckPoint = spawnPoint ? spawnPoint.get() : &transform();
    gameObject().setActive(false);
}

void CheckPointController::reflect(TypeInfo<CheckPointController>& t) {
    t.field("OnEnteringCheckpoint", &CheckPointController::OnEnteringCheckpoint)
        .property("spawnPoint", &CheckPointController::spawn)
        .method("Take", &CheckPointController::Take);
}

} // namespace game
