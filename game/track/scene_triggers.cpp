/*
 * Turns a touch by an object with the right tag into a scene event or a fall, and throws boards
 * apart on request. The two triggers resolve the touched object through contactObject, so an
 * untagged child collider counts as its body. Fall and Action both use the presence of a Rigidbody
 * as the mark that an object is already loose.
 */
#include "game/track/scene_triggers.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/track/track_common.hpp"

namespace game {

void TriggerControll::onTriggerEnter(Collider& other) {
    if (contactObject(other).compareTag(targetTag)) Fire();
}

void TriggerControll::Fire() {
    // The collider goes off before the event runs, so listeners already find it disabled. Just the
    // first collider found is switched off.
    if (!keepColliderAfterTrigger)
        if (auto* c = getComponentInChildren<Collider>(true)) c->setEnabled(false);
    OnTrigger.invoke();
}

void TriggerControll::reflect(TypeInfo<TriggerControll>& t) {
    t.field("targetTag", &TriggerControll::targetTag)
        .field("OnTrigger", &TriggerControll::OnTrigger)
        .field("keepColliderAfterTrigger", &TriggerControll::keepColliderAfterTrigger)
        .method("Fire", &TriggerControll::Fire);
}

void RbTrigger::onTriggerEnter(Collider& other) {
    if (contactObject(other).compareTag(TargetTag)) Fall();
}

void RbTrigger::Fall() {
    if (getComponent<Rigidbody>()) return;
    auto* rb = gameObject().addComponent<Rigidbody>();
    rb->setIsKinematic(false);
    rb->setMass(10);
    rb->setDrag(0.1f);
}

void RbTrigger::reflect(TypeInfo<RbTrigger>& t) {
    t.field("TargetTag", &RbTrigger::TargetTag).method("Fall", &RbTrigger::Fall);
}

void ApplyForce::Action() {
    const Vec3 c = transform().position();
    for (Collider* col : Physics::overlapSphere(c, radius)) {
        GameObject& g = col->gameObject();
        // A board with several colliders can turn up more than once in the overlap; the body added
        // the first time keeps it from being thrown twice.
        if (!g.compareTag("Board") || g.getComponent<Rigidbody>()) continue;
        auto* rb = g.addComponent<Rigidbody>();
        rb->setMass(5);
        rb->setDrag(0.05f);
        rb->setIsKinematic(false);
        rb->addExplosionForce(power, c, radius, 3.0f);
    }
    OnAction.invoke();
}

void ApplyForce::reflect(TypeInfo<ApplyForce>& t) {
    t.field("radius", &ApplyForce::radius)
        .field("power", &ApplyForce::power)
        .field("OnAction", &ApplyForce::OnAction)
        .method("Action", &ApplyForce::Action);
}

} // namespace game
