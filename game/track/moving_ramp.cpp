/*
 * Makes the player's vehicle a child of this platform while it is in the trigger, and on leaving
 * hands it back to the parent recorded in start. The animator is switched off at the start and on
 * when the player enters; leaving does not switch it off again.
 */
#include "game/track/moving_ramp.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "game/run/run_context.hpp"

namespace game {

void movingRamp::start() {
    if (RunContext* ms = RunContext::current(); ms && ms->Player) OP = ms->Player->transform().parent();
    if (anim) anim->setEnabled(false);
}

void movingRamp::onTriggerEnter(Collider& other) {
    GameObject& g = contactObject(other);
    if (!contacts_.enter(g) || !g.compareTag("Player")) return;
    g.transform().setParent(&transform(), true);
    if (anim) anim->setEnabled(true);
}

void movingRamp::onTriggerExit(Collider& other) {
    GameObject& g = contactObject(other);
    if (!contacts_.exit(g) || !g.compareTag("Player")) return;
    // Only a vehicle this platform still carries goes back (a respawn may have moved it on).
    if (g.transform().parent() == &transform()) g.transform().setParent(OP.get(), true);
}

void movingRamp::reflect(TypeInfo<movingRamp>& t) { t.field("anim", &movingRamp::anim).field("OP", &movingRamp::OP); }

} // namespace game
