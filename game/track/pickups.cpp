/*
 * Draws coins to the vehicle's magnet point, emits the sparkle of a taken coin and removes broken
 * props after a delay. Each coin measures its own distance every frame and flies only while
 * DamageControl supplies the point and the RunContext says the magnet is active. Moving limits it
 * to one tween. AutoDestroyScript runs on two timers started when it is enabled.
 */
#include "game/track/pickups.hpp"

#include <glm/geometric.hpp>

#include "engine/anim/tween.hpp"
#include "engine/render/particle_system.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/track_common.hpp"

namespace game {

namespace {
constexpr float kPullRadius = 20.0f;   // a coin nearer than this starts flying
constexpr float kTakenRadius = 1.0f;   // ... and is hidden once this near
} // namespace

Ref<CoinsMagnet> CoinsMagnet::Instance;

void playCoinBurst(GameObject& vehicle, const Vec3& at) {
    Transform* t = vehicle.transform().find("CoinSparkle");
    ParticleSystem* ps = t ? t->gameObject().getComponent<ParticleSystem>() : nullptr;
    if (!ps || !ps->isActiveAndEnabled()) return;
    ps->emitAt(at, Vec3(0, 1, 0), kCoinSparkles);
}

void CoinsMagnet::start() { Instance = this; }

void CoinsMagnet::SetDestination() {
    if (Moving) return;
    DamageControl* dc = DamageControl::instance.get();
    if (!dc || !dc->MagnetPuller) return;
    Moving = true;
    Tween::move(gameObject(), dc->MagnetPuller->position(), 0.2f);
}

void CoinsMagnet::update() {
    if (DataStorage::level_complete || DataStorage::PvP_level_complete) return;
    DamageControl* dc = DamageControl::instance.get();
    if (!dc || !dc->MagnetPuller) return;
    const float d = glm::length(transform().position() - dc->MagnetPuller->position());
    if (d >= kPullRadius) return;
    RunContext* ms = controller_.get();
    if (!ms || !ms->MagnetActive) return;
    SetDestination();
    // Measured against the point's present place, not the tween's target. A coin at 20 stays put,
    // one at 19.9 starts flying, and one below 1 is hidden, even in the frame its flight began.
    if (d < kTakenRadius) gameObject().setActive(false);
}

void CoinsMagnet::reflect(TypeInfo<CoinsMagnet>& t) {
    t.staticField("Instance", &CoinsMagnet::Instance);
    t.field("Moving", &CoinsMagnet::Moving).method("SetDestination", &CoinsMagnet::SetDestination);
}

void AutoDestroyScript::onEnable() {
    // Both delays count from the enabling: by default the flag clears at 0.1 s and the prop goes
    // at 3 s. The methods are named by strings, so a rename must be carried through here and in
    // reflect.
    invoke("ClearBoxDestroy", 0.1f);
    invoke("DestroyProp", timeToDestroy);
}

void AutoDestroyScript::ClearBoxDestroy() {
    if (RunContext* ms = RunContext::current()) ms->isBoxDestroy = false;
}

void AutoDestroyScript::DestroyProp() { destroy(&gameObject()); }

void AutoDestroyScript::reflect(TypeInfo<AutoDestroyScript>& t) {
    t.field("timeToDestroy", &AutoDestroyScript::timeToDestroy)
        .method("ClearBoxDestroy", &AutoDestroyScript::ClearBoxDestroy)
        .method("DestroyProp", &AutoDestroyScript::DestroyProp);
}

} // namespace game
