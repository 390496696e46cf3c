// Falls, crashes and second chances: the crash sequence and the free respawn, the offers of more
// time, full health or another go after a video, and the respawn button.
#include "engine/anim/tween.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/gameplay/main_script_topics.hpp"
#include "game/modes/time_system.hpp"
#include "game/services/ads_manager_wrapper.hpp"

namespace game {

namespace {


// Level_Fail also serves as a hold while a video offer is open, so this is true then as well as
// after a real end.
bool runOver() { return DataStorage::level_complete || DataStorage::Level_Fail; }

} // namespace

// The isCarCrash flag is the request for a crash; carCrashFun clears it as soon as it starts.
void MainScript::ReSpawnByVideo() {
    // A fall reported while the run is frozen, finished or already crashing owes no crash of its own.
    if (!isCarCrash || runOver()) return;
    startCarCrash();
}

void MainScript::startCarCrash() {
    // One crash at a time: a second sequence would shrink and restore the same vehicle over the
    // first.
    if (isRoutineRunning(crashRoutine_)) return;
    crashRoutine_ = startRoutine(carCrashFun(), "carCrashFun");
}

// Shrinks the frozen vehicle to nothing in one second, shows the crash image for two, then
// restores size and physics. The respawn follows 0.1 s later, about 3.1 s after the start.
Routine MainScript::carCrashFun() {
    isCarCrash = false;
    if (Rigidbody* rb = playerBody()) rb->setIsKinematic(true);
    if (Player) {
        Tween::cancel(Player.get());
        Tween::scale(Player.get(), Vec3(0), 1.0f).setEase(Ease::Linear);
    }
    co_await WaitForSeconds(1);
    show(crashImage, true);
    co_await WaitForSeconds(2);
    show(crashImage, false);

    const int vehicle = DataStorage::current_vehicle();
    // The body and the player are looked up again after the waits, since three seconds have
    // passed.
    if (Rigidbody* rb = playerBody()) rb->setAngularDrag(DataStorage::Current_Mode() == Mode::Derby ? 10.0f : 0.5f);
    if (Player) {
        // A tween still running would overwrite the scale set next.
        Tween::cancel(Player.get());
        Player->transform().setLocalScale(Vec3(Vehicles::crashScale(vehicle)));
    }
    if (Rigidbody* rb = playerBody()) rb->setIsKinematic(false);
    // The run may have been finished or failed during the waits, and then no respawn is owed.
    // Otherwise Level_Fail blocks new falls until backOnTrack clears it.
    if (!runOver()) {
        DataStorage::Level_Fail = true;
        invoke("ReSpawnAfterVideo", 0.1f);
    }
}

void MainScript::placeAtRespawnPoint() {
    if (!Player || !PreviousCheckPoint) return;
    // Only the heading is kept: a checkpoint turned to (10, 90, 5) puts the vehicle down at (0,
    // 90, 0), level on its wheels.
    const float yaw = PreviousCheckPoint->eulerAngles().y;
    Player->transform().setPositionAndRotation(PreviousCheckPoint->position(), quatFromEuler(Vec3(0, yaw, 0)));
    if (Rigidbody* rb = playerBody()) {
        rb->setIsKinematic(false);
        // Without this the vehicle would carry its speed and spin from before the fall into the
        // new start.
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
}

// The vehicle back at the respawn point with the run going again: timer, controls, sound, camera.
void MainScript::backOnTrack() {
    TimeSystem::check = true;
    show(CanvasObj.GamePlayScreen, true);
    show(CanvasObj.ReSpawnByVideoScreen, false);
    startRoutine(waitForSound(true, 1));
    placeAtRespawnPoint();
    // Cleared after the vehicle has been placed, so the fall just handled is not answered again on
    // the way.
    DataStorage::Level_Fail = false;
    if (Camera) Camera->setThirdPerson();
}

// The first fall raises the count from 0 to 1 and play goes on. With the count already above 0,
// the closing of the offer is scheduled 1.5 s later.
void MainScript::ReSpawnAfterVideo() {
    backOnTrack();
    if (reSpawnCount == 0) reSpawnCount = 1;   // the free respawn of the run is used
    else invoke("RespawnWatchVideoClose", 1.5f);
}

void MainScript::RespawnWatchVideoClose() {
    OnLevelFail("On Fall", 0);
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowRewardedInterStitialHandlerFail();
    else show(CanvasObj.LevelFailScreen, true);
}

// Takes down the fail panel as well, since the run may already have been failed. The count rises
// here too, so a paid respawn also uses up the free one.
void MainScript::ReSpawnAfterRewardVideo() {
    backOnTrack();
    show(CanvasObj.LevelFailScreen, false);
    ++reSpawnCount;
}

// Holds the vehicle still for 0.2 s before the move; placeAtRespawnPoint lets the body go again.
void MainScript::GpRespawnBtn() {
    freezePlayer();
    invoke("placeAtRespawnPoint", 0.2f);
}

// ---- more time ----

void MainScript::TimeRewardedPanel() {
    // A run that has ended, or another offer already open, gets no second offer. Level_Fail set
    // below holds the run until GetMoreTime clears it or WatchVideoClose turns it into a failure.
    if (runOver()) return;
    show(CanvasObj.GamePlayScreen, false);
    show(CanvasObj.WatchVideoScreen, true);
    TimeSystem::check = false;
    startRoutine(waitForSound(false, 1));
    DataStorage::Level_Fail = true;
    freezePlayer();
}

void MainScript::GetMoreTime() {
    // 120 s more on top of what is left: the +TIME button may be taken before the time runs out.
    TimeSystem::AddTime(120);
    show(CanvasObj.GamePlayScreen, true);
    show(CanvasObj.WatchVideoScreen, false);
    startRoutine(waitForSound(true, 1));
    DataStorage::Level_Fail = false;
    if (Camera) Camera->setThirdPerson();
    if (Rigidbody* rb = playerBody()) rb->setIsKinematic(false);
}

// Declining the time offer fails the run with the matching hint; the offer itself is hidden
// shortly after the fail panel has been requested.
void MainScript::WatchVideoClose() {
    OnLevelFail("Time Up", 0);
    Time::setTimeScale(1);
    invoke("hideWatchVideoScreen", 0.1f);
}

void MainScript::hideWatchVideoScreen() { show(CanvasObj.WatchVideoScreen, false); }

// ---- health ----

void MainScript::ReHealthByVideo() {
    // Works like the time offer: the run is held through Level_Fail, and the answer either refills
    // health or fails the run.
    if (runOver()) return;
    show(CanvasObj.GamePlayScreen, false);
    show(CanvasObj.HealthVideo, true);
    DataStorage::Level_Fail = true;
    freezePlayer();
    TimeSystem::check = false;
    startRoutine(waitForSound(false, 1));
}

void MainScript::ReHealthAfterVideo() {
    TimeSystem::check = true;
    show(CanvasObj.GamePlayScreen, true);
    show(CanvasObj.HealthVideo, false);
    startRoutine(waitForSound(true, 1));
    // The number and the bar are set together, 100 matching a fill of 1.
    health = 100;
    if (CanvasObj.HealthBar) CanvasObj.HealthBar->setFillAmount(1);
    if (Rigidbody* rb = playerBody()) rb->setIsKinematic(false);
    DataStorage::Level_Fail = false;
    if (Camera) Camera->setThirdPerson();
}

void MainScript::ReHealthWatchVideoClose() {
    OnLevelFail("Low Health", 0);
    invoke("hideHealthVideo", 0.1f);
}

void MainScript::hideHealthVideo() { show(CanvasObj.HealthVideo, false); }

// Switches the sound after t seconds and looks up the manager only then, so one that has gone in
// the meantime is skipped.
Routine MainScript::waitForSound(bool value, float t) {
    co_await WaitForSeconds(t);
    if (SoundManager* sm = SoundManager::Instance()) sm->SoundHandling(value);
}

void MainScript::reflectRespawn(TypeInfo<MainScript>& t) {
    using M = MainScript;
    // The name carCrashFun leads to startCarCrash, so calls by name pass the one-at-a-time check
    // too.
    t.method("ReSpawnByVideo", &M::ReSpawnByVideo)
        .method("carCrashFun", &M::startCarCrash)
        .method("ReSpawnAfterVideo", &M::ReSpawnAfterVideo)
        .method("RespawnWatchVideoClose", &M::RespawnWatchVideoClose)
        .method("ReSpawnAfterRewardVideo", &M::ReSpawnAfterRewardVideo)
        .method("GpRespawnBtn", &M::GpRespawnBtn)
        .method("placeAtRespawnPoint", &M::placeAtRespawnPoint)
        .method("TimeRewardedPanel", &M::TimeRewardedPanel)
        .method("GetMoreTime", &M::GetMoreTime)
        .method("WatchVideoClose", &M::WatchVideoClose)
        .method("ReHealthByVideo", &M::ReHealthByVideo)
        .method("ReHealthAfterVideo", &M::ReHealthAfterVideo)
        .method("ReHealthWatchVideoClose", &M::ReHealthWatchVideoClose)
        .method("hideWatchVideoScreen", &M::hideWatchVideoScreen)
        .method("hideHealthVideo", &M::hideHealthVideo);
}

} // namespace game
