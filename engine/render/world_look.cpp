/*
 * Registers looks and contact shadows with RenderWorld while they are enabled, and answers which
 * look is in force. Enabling adds to the world and disabling removes, so current() needs no state
 * of its own: it reads the world's list. dropTo() stores the ground data for a shadow whose object
 * has left the road.
 */
#include "engine/render/world_look.hpp"

#include "engine/core/reflection.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

// Null when there is no render world or no enabled look, so callers must check. The pointer is
// borrowed from the world's list; don't keep it past the look's disabling.
const WorldLook* WorldLook::current() {
    RenderWorld* w = RenderWorld::find();
    if (!w) return nullptr;
    const auto& looks = w->looks();
    return looks.empty() ? nullptr : looks.back();
}

void WorldLook::onEnable() { RenderWorld::current().add(this); }

void WorldLook::onDisable() {
    // find() can return null, in which case there is nothing to leave.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void WorldLook::reflect(TypeInfo<WorldLook>& t) {
    t.field("ownSky", &WorldLook::ownSky)
        .field("skyTop", &WorldLook::skyTop)
        .field("skyHorizon", &WorldLook::skyHorizon)
        .field("groundColor", &WorldLook::groundColor)
        .field("groundHeight", &WorldLook::groundHeight)
        .field("ground", &WorldLook::ground)
        .field("fogDensity", &WorldLook::fogDensity)
        .field("ambientSky", &WorldLook::ambientSky)
        .field("ambientGround", &WorldLook::ambientGround)
        .field("sunTint", &WorldLook::sunTint)
        .field("hillColor", &WorldLook::hillColor)
        .field("hillHeight", &WorldLook::hillHeight)
        .field("clouds", &WorldLook::clouds)
        .field("cloudColor", &WorldLook::cloudColor);
}

void ContactShadow::onEnable() { RenderWorld::current().add(this); }

void ContactShadow::onDisable() {
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void ContactShadow::dropTo(bool groundBelow, const Vec3& point, const Vec3& normal) {
    // Set even with no ground below, so dropped() together with groundBelow() tells a shadow over
    // nothing from one on its own plane.
    dropped_ = true;
    groundBelow_ = groundBelow;
    groundPoint_ = point;
    const float len = glm::length(normal);
    // Stored at unit length: (0, 2, 0) becomes (0, 1, 0). A near-zero normal has no direction and
    // would divide by almost nothing, so straight up is used.
    groundNormal_ = len > 1e-4f ? normal / len : Vec3(0, 1, 0);
}

void ContactShadow::reflect(TypeInfo<ContactShadow>& t) {
    t.field("size", &ContactShadow::size).field("opacity", &ContactShadow::opacity);
}

} // namespace engine
