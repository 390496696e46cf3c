/*
 * Handles the health fight between one derby opponent and the player. Trigger contacts feed
 * contact(), which takes health from both sides at a limited rate and calls UpdateHealth() to
 * redraw the bars, wreck the opponent and check for the player's defeat. Player health is shared
 * through DataStorage, while EnemyHealth belongs to each opponent. Mines reach the same defeat
 * check through playerHurtByMine(), and DerbyDefeat::beat() stops the player's car and fails the
 * level.
 */
#include "game/modes/derbi_collision_detection.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/numbering.hpp"
#include "game/modes/arena_contact.hpp"
#include "game/modes/derbi_mode_lvl_manager.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

Ref<DerbiCollisionDetection> DerbiCollisionDetection::instance_;
bool DerbyDefeat::reported = false;

DerbiCollisionDetection* DerbiCollisionDetection::Instance() { return instance_.get(); }

void DerbiCollisionDetection::awake() {
    // Templates wake too (they are built in a scene that never runs): only a live copy counts.
    if (gameObject().activeInHierarchy()) instance_ = this;
}

void DerbiCollisionDetection::onDestroy() {
    // Another opponent may have registered since, so only the current holder clears the reference.
    if (instance_.get() == this) instance_ = nullptr;
}

void DerbiCollisionDetection::onEnable() {
    instance_ = this;
    // The blinking of a wreck switches it off and on: only a car that is not being removed is new.
    if (Disabled) return;
    // Enabling a fresh opponent also refills the player's shared health, not just its own.
    DataStorage::PlayerHealth = 1.0f;
    EnemyHealth = 1.0f;
    Destroyed = false;
}

void DerbiCollisionDetection::start() { DerbiTriggered = false; }

void DerbiCollisionDetection::lateUpdate() {
    // The bar over the roof faces the camera.
    GameObject* bar = HealthBarCanvas.get();
    Camera* cam = Camera::main();
    if (!bar || !cam || !bar->activeInHierarchy()) return;
    bar->transform().setRotation(cam->transform().rotation());
}

void DerbiCollisionDetection::onTriggerEnter(Collider& other) { contact(other); }
void DerbiCollisionDetection::onTriggerStay(Collider& other) { contact(other); }

// Reached from both enter and stay, so a player who keeps touching the opponent causes another hit
// after each re-arm, not one per physics step.
void DerbiCollisionDetection::contact(Collider& other) {
    if (DataStorage::Current_Mode() != Mode::Derby || DerbiTriggered || Destroyed) return;
    if (!arenaVisitor(other).compareTag("Player")) return;
    // Set before anything else, so further colliders of the same car cannot count as extra hits
    // until rearm() clears it.
    DerbiTriggered = true;
    startRoutine(rearm(), "rearm");
    DerbiModeLvlManager* mgr = DerbiModeLvlManager::Instance();
    // Without a level manager there is no shield, and the player takes the loss.
    if (!mgr || !mgr->SheildActive) DataStorage::PlayerHealth -= kPlayerLoss;
    EnemyHealth -= EnemyHealthReduceFactor;   // the shield does not protect the opponent
    Device::vibrate();
    UpdateHealth();
}

Routine DerbiCollisionDetection::rearm() {
    // Real time: a hit made during slow motion re-arms as fast as one at full speed.
    co_await WaitForSecondsRealtime(kRearm);
    DerbiTriggered = false;
}

void DerbiCollisionDetection::refreshBars() {
    if (EnemyHealthBar) EnemyHealthBar->setFillAmount(EnemyHealth);
    if (RunContext* ms = RunContext::current(); ms && ms->PlayerHealthBar) ms->PlayerHealthBar->setFillAmount(DataStorage::PlayerHealth);
}

void DerbiCollisionDetection::UpdateHealth() {
    refreshBars();
    if (EnemyHealth <= kWrecked && !Destroyed) {
        // Set first so the wreck happens once; later calls skip this block and contact() ignores
        // the car.
        Destroyed = true;
        if (EnemyHealthBar) EnemyHealthBar->setFillAmount(0);
        if (auto* vc = getComponent<VehicleController>()) {
            vc->killEngine();
            vc->setEnabled(false);
        }
        // With the driver off and the velocity zeroed below, the wreck neither steers nor coasts
        // on.
        if (auto* ai = getComponent<AIDriver>()) ai->setEnabled(false);
        if (auto* rb = getComponent<Rigidbody>()) rb->setVelocity(Vec3(0));
        if (Explosion) {
            Explosion->gameObject().setActive(true);
            Explosion->play();
        }
        if (HealthBarCanvas) HealthBarCanvas->setActive(false);
        if (DerbiModeLvlManager* mgr = DerbiModeLvlManager::Instance()) mgr->DisableAIDerbi(AiIndex);
        // From here onEnable() leaves the health and Destroyed alone, so switching the wreck back
        // on does not revive it.
        Disabled = true;
    }
    // Outside the wreck block, because one hit can finish the opponent and the player alike.
    applyPlayerDefeat();
}

void DerbiCollisionDetection::applyPlayerDefeat() {
    // Strictly below: a player at exactly 0.1 drives on (an opponent there is wrecked).
    if (DataStorage::PlayerHealth < kBeaten && !PlayerDisabled) {
        // Limits each opponent to a single beat() call, however many hits follow.
        PlayerDisabled = true;
        DerbyDefeat::beat();
    }
}

// Uses the registered opponent when there is one, so its PlayerDisabled flag guards the defeat.
// With none left, the bar is drawn directly and DerbyDefeat::reported does the guarding instead.
void DerbiCollisionDetection::playerHurtByMine() {
    if (DerbiCollisionDetection* h = Instance()) {
        h->refreshBars();
        h->applyPlayerDefeat();
        return;
    }
    if (RunContext* ms = RunContext::current(); ms && ms->PlayerHealthBar) ms->PlayerHealthBar->setFillAmount(DataStorage::PlayerHealth);
    if (DataStorage::PlayerHealth < kBeaten && !DerbyDefeat::reported) DerbyDefeat::beat();
}

void DerbyDefeat::beat() {
    // Marked before the early returns, so the mine path without an opponent does not call again
    // even when nothing was failed here.
    reported = true;
    // A level already won (the last opponent's wreck is gone) stays won.
    if (DataStorage::level_complete || DataStorage::Level_Fail) return;
    RunContext* ms = RunContext::current();
    if (!ms) return;
    if (ms->CanvasObj.GamePlayScreen) ms->CanvasObj.GamePlayScreen->setActive(false);
    if (VehicleController* vc = ms->playerController()) {
        vc->killEngine();
        vc->setEnabled(false);
    }
    if (ms->Player)
        if (auto* rb = ms->Player->getComponent<Rigidbody>()) rb->setIsKinematic(true);
    ms->OnLevelFail("Low Health", 3);
}

void DerbiCollisionDetection::reflect(TypeInfo<DerbiCollisionDetection>& t) {
    using D = DerbiCollisionDetection;
    t.staticProperty("Instance", &D::Instance);
    t.field("EnemyHealth", &D::EnemyHealth)
        .field("EnemyHealthReduceFactor", &D::EnemyHealthReduceFactor)
        .field("AiIndex", &D::AiIndex)
        .field("EnemyHealthBar", &D::EnemyHealthBar)
        .field("HealthBarCanvas", &D::HealthBarCanvas)
        .field("Explosion", &D::Explosion)
        .field("DerbiTriggered", &D::DerbiTriggered)
        .field("Destroyed", &D::Destroyed)
        .field("Disabled", &D::Disabled)
        .field("PlayerDisabled", &D::PlayerDisabled)
        .method("UpdateHealth", &D::UpdateHealth);
}

} // namespace game
