/*
 * Ends a level or a race when a tagged vehicle enters. In single play PlayerFinished starts the
 * finish sequence and schedules the later steps by name; in multiplayer it goes to raceFinish,
 * whose routine fills the result screen and shows it after a pause. BoolianSet lets only the first
 * finisher decide EnemyWinn. Both paths end in setActiveFalseLevel, which destroys the level and
 * vehicle objects after a delay.
 */
#include "game/track/finish_trigger.hpp"

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/numbering.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "game/track/track_common.hpp"

namespace game {

namespace {


// The opponent stops where it is: controller and driver off, engine killed.
void stopOpponent(GameObject* opp, bool freeze) {
    if (!opp) return;
    auto* vc = opp->getComponent<VehicleController>();
    if (vc) vc->setEnabled(false);
    // Only freeze takes the body out of the physics; without it the opponent stays dynamic and can
    // still roll on or be pushed.
    if (freeze)
        if (auto* rb = opp->getComponent<Rigidbody>()) rb->setIsKinematic(true);
    if (auto* ai = opp->getComponent<AIDriver>()) ai->setEnabled(false);
    if (vc) vc->killOrStartEngine(true);
}

} // namespace

void FinishTrigger::onTriggerEnter(Collider& other) {
    GameObject& g = contactObject(other);
    if (!contacts_.enter(g)) return;
    if (g.compareTag("Player")) PlayerFinished();
    else if (g.compareTag("Ai")) OpponentFinished();
}

void FinishTrigger::onTriggerExit(Collider& other) { contacts_.exit(contactObject(other)); }

void FinishTrigger::update() {
    // With no camera position set, the run keeps the CampPos it has.
    if (!LevelCompleteCamPos) return;
    if (RunContext* ms = controller_.get()) ms->CampPos = LevelCompleteCamPos;
}

void FinishTrigger::PlayerFinished() {
    RunContext* ms = RunContext::current();
    if (ms && ms->powerUpSound) ms->powerUpSound->stop();
    // Branches off before the level_complete check, so that flag has no say in a multiplayer race.
    if (DataStorage::MultiPlayerMode) return raceFinish();
    if (DataStorage::level_complete) return;
    invoke("StopVehicle", 0.5f);
    if (ms) {
        ms->CampPos = LevelCompleteCamPos;
        ms->startStairsFinish();
    }
    // An exception in any step skips those after it: if OnLevelComplete throws, the finish event,
    // the deactivation and the level's removal are not set in motion.
    try {
        if (ms) ms->OnLevelComplete(Delay);
        // Both delays scale from Delay: a value of 7 fires the finish event after 2 s and removes
        // the level after 7.5 s.
        invoke("Wait", Delay / 3.5f);
        // The calls scheduled here come due after the object is inactive, so they rely on invoke
        // timers running on regardless.
        gameObject().setActive(false);
        invoke("setActiveFalseLevel", Delay + 0.5f);
    } catch (const std::exception&) {
        Log::error("Exeption Catch");
    }
}

void FinishTrigger::OpponentFinished() {
    // If the player has already crossed, the result stands and the opponent is merely stopped.
    if (!BoolianSet) {
        DataStorage::EnemyWinn = true;
        BoolianSet = true;
    }
    RunContext* ms = RunContext::current();
    stopOpponent(ms ? ms->Opponent.get() : nullptr, false);
}

void FinishTrigger::raceFinish() {
    // If the opponent was first, EnemyWinn stays true and the player's arrival only brings up the
    // result.
    if (!BoolianSet) {
        DataStorage::EnemyWinn = false;
        BoolianSet = true;
    }
    // Started after the winner is settled, because the routine reads EnemyWinn.
    startRoutine(raceResult(), "raceResult");
    RunContext* ms = RunContext::current();
    if (!ms) return;
    if (ms->CanvasObj.GamePlayScreen) ms->CanvasObj.GamePlayScreen->setActive(false);
    stopOpponent(ms->Opponent.get(), true);
}

Routine FinishTrigger::raceResult() {
    RunContext* ms = RunContext::current();
    if (!ms) co_return;
    std::shared_ptr<Sprite> opponentSprite;
    const int oi = PVPModeLoading::OpponentIndex;
    // An index outside the list leaves the sprite null, and the opponent's image is then given no
    // picture.
    if (oi >= 0 && oi < int(ms->OpponentSprite.size())) opponentSprite = ms->OpponentSprite[size_t(oi)];
    // Held in a local so that pictures, names and the logged event all agree on one result.
    const bool lost = DataStorage::EnemyWinn;
    if (ms->MultiPlayerWinnerImg) ms->MultiPlayerWinnerImg->sprite = lost ? opponentSprite : ms->PlayerSprite;
    if (ms->MultiPlayerLosserImg) ms->MultiPlayerLosserImg->sprite = lost ? ms->PlayerSprite : opponentSprite;
    if (ms->MultiPlayerWinnerName) ms->MultiPlayerWinnerName->text = lost ? DataStorage::OpponentName : "YOU";
    if (ms->MultiPlayerLosserName) ms->MultiPlayerLosserName->text = lost ? "YOU" : DataStorage::OpponentName;
    // Losing multiplayer level 3 logs PVP_Lvl3Fail.
    OstavoInitialization::LogEvent("PVP_Lvl" + std::to_string(DataStorage::current_MultiLVl()) + (lost ? "Fail" : "Win"));
    co_await WaitForSeconds(2.5f);
    // Fetched again because the run may have ended during the pause.
    ms = RunContext::current();
    if (!ms) co_return;
    if (ms->NosSound) ms->NosSound->gameObject().setActive(false);
    if (VehicleController* vc = ms->playerController()) vc->engineVolume = 0;
    DataStorage::PvP_level_complete = true;
    invoke("setActiveFalseLevel", 0.5f);
    if (ms->CanvasObj.MultiPlayerCompScreen) ms->CanvasObj.MultiPlayerCompScreen->setActive(true);
    // Left until last, after the removal is scheduled and the result screen is up, so nothing in
    // the routine depends on this object staying active.
    gameObject().setActive(false);
}

void FinishTrigger::StopVehicle() {
    RunContext* ms = RunContext::current();
    // Turns the player's vehicle to the identity rotation, w being the first component; its
    // velocity is not touched here.
    if (ms && ms->Player) ms->Player->transform().setRotation(Quat(1, 0, 0, 0));
}

void FinishTrigger::Wait() { OnHittingFinishTrigger.invoke(); }

void FinishTrigger::setActiveFalseLevel() {
    RunContext* ms = RunContext::current();
    if (!ms) return;
    const int level = DataStorage::current_level();
    // The level number is used directly as a zero-based index, so it is checked against the list,
    // and an entry without an object is skipped.
    if (level >= 0 && level < int(ms->GameThings.size()) && ms->GameThings[size_t(level)].Obj)
        destroy(ms->GameThings[size_t(level)].Obj.get());
    const int v = DataStorage::current_vehicle();
    // Vehicle_change writes a swapped-in vehicle to this same slot, so the one destroyed is the
    // one last driven.
    if (v >= 0 && v < int(ms->AllPlayers.size()) && ms->AllPlayers[size_t(v)]) destroy(ms->AllPlayers[size_t(v)].get());
    // The opponent is removed only in the Pvp mode.
    if (DataStorage::Current_Mode() == Mode::Pvp && ms->Opponent) destroy(ms->Opponent.get());
}

void FinishTrigger::reflect(TypeInfo<FinishTrigger>& t) {
    using F = FinishTrigger;
    t.field("Delay", &F::Delay)
        .field("LevelCompleteCamPos", &F::LevelCompleteCamPos)
        .field("OnHittingFinishTrigger", &F::OnHittingFinishTrigger)
        .field("BoolianSet", &F::BoolianSet)
        .method("PlayerFinished", &F::PlayerFinished)
        .method("OpponentFinished", &F::OpponentFinished)
        .method("StopVehicle", &F::StopVehicle)
        .method("Wait", &F::Wait)
        .method("setActiveFalseLevel", &F::setActiveFalseLevel);
}

} // namespace game
