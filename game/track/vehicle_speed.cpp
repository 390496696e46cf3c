/*
 * Switches the speed lines off when a jump that carries this vehicle starts and on again when it
 * ends. onEnable subscribes to the start and end events of the movers it finds, and onDisable
 * removes those listeners by their stored ids. A mover created later is not heard until the next
 * enable.
 */
#include "game/track/vehicle_speed.hpp"

#include "engine/anim/parabola_mover.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

Ref<VehicleSpeed> VehicleSpeed::instance;

void VehicleSpeed::DisableParticels() {
    if (speedLines) speedLines->setActive(false);
}

void VehicleSpeed::EnableParticles() {
    if (speedLines) speedLines->setActive(true);
}

// Direct component first, then the children, and the separate effect only when speedLines yields
// nothing.
ParticleSystem* VehicleSpeed::speedLinesParticles() const {
    if (speedLines) {
        if (auto* ps = speedLines->getComponent<ParticleSystem>()) return ps;
        if (auto* ps = speedLines->getComponentInChildren<ParticleSystem>(true)) return ps;
    }
    return speedEffectParticles.get();
}

void VehicleSpeed::awake() {
    instance = this;
    if (!vehicle) vehicle = getComponent<VehicleController>();
}

bool VehicleSpeed::carries(const ParabolaMover& mover) const {
    const Transform* target = mover.target.get();
    // The jump may move the vehicle itself or a parent it hangs under; both count.
    return target && (target == &transform() || transform().isChildOf(*target));
}

void VehicleSpeed::onEnable() {
    for (ParabolaMover* mover : GameObject::findObjectsOfType<ParabolaMover>(true)) {
        Subscription s;
        s.mover = mover;
        Ref<VehicleSpeed> self = this;
        Ref<ParabolaMover> m = mover;
        // carries() is asked when the event fires, not at subscription, so a mover whose target
        // changes in between is judged by its current one.
        s.startId = mover->onStart.addListener([self, m] {
            if (self && m && self->carries(*m)) self->DisableParticels();
        });
        s.endId = mover->onEnd.addListener([self, m] {
            if (self && m && self->carries(*m)) self->EnableParticles();
        });
        subscriptions_.push_back(s);
    }
}

void VehicleSpeed::onDisable() {
    for (Subscription& s : subscriptions_) {
        // A mover destroyed in the meantime leaves an empty Ref and has nothing to unsubscribe
        // from.
        if (!s.mover) continue;
        s.mover->onStart.removeListener(s.startId);
        s.mover->onEnd.removeListener(s.endId);
    }
    subscriptions_.clear();
}

void VehicleSpeed::reflect(TypeInfo<VehicleSpeed>& t) {
    using V = VehicleSpeed;
    t.staticField("instance", &V::instance);
    t.field("speedLines", &V::speedLines)
        .field("speedEffectParticles", &V::speedEffectParticles)
        .field("vehicle", &V::vehicle)
        .method("DisableParticels", &V::DisableParticels)
        .method("EnableParticles", &V::EnableParticles)
        .method("speedLinesParticles", &V::speedLinesParticles);
}

} // namespace game
