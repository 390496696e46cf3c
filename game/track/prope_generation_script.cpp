#include "game/track/prope_generation_script.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/run/run_context.hpp"

namespace game {

Ref<PropeGenerationScript> PropeGenerationScript::instance;

void PropeGenerationScript::awake() {
    if (!instance) instance = this;
}

void PropeGenerationScript::onTriggerEnter(Collider&) {
    canPropeGenerate = true;
    // A prop owed while airborne appears at the touch-down.
    if (propeFlag) {
        propeFlag = false;
        if (RunContext* ms = RunContext::current()) ms->generateProper();
    }
}

void PropeGenerationScript::onTriggerExit(Collider&) { canPropeGenerate = false; }

bool PropeGenerationScript::standOn(const Vec3& spot, const Vec3& forward, float halfHeight, Vec3& position, Quat& rotation) {
    // From a little above the spot (the road ahead may climb), down past it by a few metres: a
    // surface further down is another stretch or the ground far below, not where the car is going.
    constexpr float kAbove = 2.5f, kBelow = 4.0f;
    RaycastHit hit;
    if (!Physics::raycast(spot + Vec3(0, kAbove, 0), Vec3(0, -1, 0), kAbove + kBelow, hit, Physics::kDefaultRaycastLayers,
                          TriggerQuery::Ignore))
        return false;
    // A vehicle or a rolling ball ahead is nothing to stand a crate on.
    if (Rigidbody* body = hit.rigidbody(); body && !body->isKinematic()) return false;
    const Vec3 up = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : Vec3(0, 1, 0);
    if (up.y < 0.5f) return false;   // a wall or a steep face
    Vec3 f = forward - up * glm::dot(forward, up);
    if (glm::length(f) < 1e-4f) f = glm::cross(Vec3(1, 0, 0), up);
    rotation = quatLookRotation(glm::normalize(f), up);
    position = hit.point + up * halfHeight;
    return true;
}

void PropeGenerationScript::reflect(TypeInfo<PropeGenerationScript>& t) {
    using P = PropeGenerationScript;
    t.staticField("instance", &P::instance);
    t.field("canPropeGenerate", &P::canPropeGenerate).field("propeFlag", &P::propeFlag);
}

} // namespace game
