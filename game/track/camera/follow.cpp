/*
 * Moves its object each late update towards the target's position plus an offset, axis by axis.
 * The result is kept in destination, which is reached at once or by easing.
 */
#include "game/track/camera/follow.hpp"

#include <algorithm>

#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

void Follow::lateUpdate() {
    if (ForceStop && DataStorage::level_complete) return;
    Transform* target = Target.get();
    // The fallback is not stored in Target, so a change of the run's vehicle is picked up on the
    // next frame.
    if (!target)
        if (RunContext* ms = RunContext::current(); ms && ms->Player) target = &ms->Player->transform();
    if (!target) return;
    const Vec3 own = transform().position(), at = target->position() + Offset;
    destination = Vec3(FollowX ? at.x : own.x, FollowY ? at.y : own.y, FollowZ ? at.z : own.z);
    if (!Smooth) {
        transform().setPosition(destination);
        return;
    }
    // At speed 5 a 0.02 s frame covers 0.1 of the gap; the cap stops frames longer than 0.2 s from
    // overshooting.
    const float part = std::min(Time::deltaTime() * Smoothspeed, 1.0f);
    transform().setPosition(own + (destination - own) * part);
}

void Follow::reflect(TypeInfo<Follow>& t) {
    t.field("Target", &Follow::Target)
        .field("Offset", &Follow::Offset)
        .field("FollowX", &Follow::FollowX)
        .field("FollowY", &Follow::FollowY)
        .field("FollowZ", &Follow::FollowZ)
        .field("Smooth", &Follow::Smooth)
        .field("ForceStop", &Follow::ForceStop)
        .field("Smoothspeed", &Follow::Smoothspeed)
        .property("destination", &Follow::destinationNow);
}

} // namespace game
