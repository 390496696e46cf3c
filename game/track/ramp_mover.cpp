/*
 * Throws the next ramp of the row aside when the player's vehicle enters the trigger, then slides
 * it home step by step. onTriggerEnter takes the moverampbool lock, DisplaceRamp picks the throw,
 * and RampPos applies it and starts ReplaceRamp. That routine frees the lock and advances
 * ramptomove once the ramp is home. Startpos, endpos and speed hold the state of the one slide in
 * progress, so a second slide must not start before the first has ended.
 */
#include "game/track/ramp_mover.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"

namespace game {

namespace {
const Vec3 kLeft(-1, 0, 0), kRight(1, 0, 0), kUp(0, 1, 0), kDown(0, -1, 0), kForward(0, 0, 1), kBack(0, 0, -1);
} // namespace

int RampMover::choices(RampDirectives d) {
    using D = RampDirectives;
    switch (d) {
    case D::LR: case D::UD: case D::FB: return 2;
    case D::LUR: case D::LDR: case D::LFR: case D::LBR: return 3;
    case D::RR: return 6;
    // The six fixed directions need no draw. A value outside the enumeration lands here too, and
    // offsetFor then leaves its direction at zero.
    default: return 1;
    }
}

Vec3 RampMover::offsetFor(RampDirectives d, int r, float distance) {
    using D = RampDirectives;
    // The third choice of the left-or-right-or-... kinds.
    auto third = [&](const Vec3& other) { return r == 0 ? kLeft : r == 1 ? kRight : other; };
    Vec3 dir(0);
    switch (d) {
    case D::L: dir = kLeft; break;
    case D::R: dir = kRight; break;
    case D::F: dir = kForward; break;
    case D::B: dir = kBack; break;
    case D::U: dir = kUp; break;
    case D::D: dir = kDown; break;
    case D::LR: dir = r == 0 ? kLeft : kRight; break;
    case D::UD: dir = r == 0 ? kUp : kDown; break;
    case D::FB: dir = r == 0 ? kForward : kBack; break;
    case D::LUR:
        // Returned early so that the distance is not applied: draw 2 gives (0, 20, 0) even when
        // the distance is 10, while draw 0 gives (-10, 0, 0).
        if (r == 2) return kUp * 20.0f;
        dir = third(kUp);
        break;
    case D::LDR: dir = third(kDown); break;
    case D::LFR: dir = third(kForward); break;
    case D::LBR: dir = third(kBack); break;
    case D::RR: {
        static const Vec3 six[] = {kLeft, kRight, kDown, kForward, kBack, kUp};
        // The clamp keeps the index inside the table; draw 3 at distance 10 gives (0, 0, 10).
        dir = six[std::clamp(r, 0, 5)];
        break;
    }
    }
    return dir * distance;
}

void RampMover::start() { audioSource = getComponent<AudioSource>(); }

void RampMover::onTriggerEnter(Collider& other) {
    GameObject& g = contactObject(other);
    // enter() runs before the tag test, so contacts of other objects are counted as well and stay
    // matched with the exits.
    if (!contacts_.enter(g) || !g.compareTag("Player")) return;
    if (moverampbool || ramptomove < 0 || ramptomove >= int(Ramps.size())) return;
    // Set before DisplaceRamp because RampPos clears it again for an empty slot; set afterwards,
    // it would stay locked with no ramp moving.
    moverampbool = true;
    DisplaceRamp();
}

void RampMover::onTriggerExit(Collider& other) { contacts_.exit(contactObject(other)); }

void RampMover::DisplaceRamp() {
    const int n = choices(RampMoveDirect);
    if (n > 1) randomNo = Random::range(0, n);
    RampPos(offsetFor(RampMoveDirect, n > 1 ? randomNo : 0, RampDistanceFromPosition));
}

void RampMover::RampPos(Vec3 offset) {
    if (ramptomove < 0 || ramptomove >= int(Ramps.size())) return;
    GameObject* ramp = Ramps[size_t(ramptomove)].get();
    if (!ramp) {
        // A ramp the level lost: the row goes on with the next one.
        moverampbool = false;
        ++ramptomove;
        return;
    }
    Transform& t = ramp->transform();
    Startpos = t.position();
    t.setPosition(Startpos + offset);
    endpos = t.position();
    ramp->setActive(true);
    invoke("playsound", 0.9f);
    startRoutine(ReplaceRamp(), "ReplaceRamp");
}

Routine RampMover::ReplaceRamp() {
    for (;;) {
        GameObject* ramp = ramptomove < int(Ramps.size()) ? Ramps[size_t(ramptomove)].get() : nullptr;
        if (!ramp) {
            moverampbool = false;
            co_return;
        }
        // With a step of 0.05 and a throw of 10 units the ramp comes 0.5 units closer each time.
        // The clamp holds it at home while speed runs on past 1.
        ramp->transform().setPosition(endpos + (Startpos - endpos) * std::clamp(speed, 0.0f, 1.0f));
        speed += RampMovementSpeed;
        co_await WaitForSeconds(0.01f);
        // The margin past 1 makes sure that, with steps of up to 0.2, a position with speed at 1
        // or more has been written before the slide ends.
        if (speed > 1.2f) {
            // Home: the trigger waits on this ramp for the vehicle to bring on the next one.
            const Vec3 home = ramp->transform().position();
            endpos = Startpos = Vec3(0);
            speed = 0;
            transform().setPosition(home);
            moverampbool = false;
            ++ramptomove;
            co_return;
        }
    }
}

void RampMover::playsound() {
    if (audioSource) audioSource->play();
}

void RampMover::reflect(TypeInfo<RampMover>& t) {
    using M = RampMover;
    t.field("RampMoveDirect", &M::RampMoveDirect)
        .field("Ramps", &M::Ramps)
        .field("RampMovementSpeed", &M::RampMovementSpeed)
        .field("RampDistanceFromPosition", &M::RampDistanceFromPosition)
        .field("Startpos", &M::Startpos)
        .field("endpos", &M::endpos)
        .field("ramptomove", &M::ramptomove)
        .field("randomNo", &M::randomNo)
        .field("speed", &M::speed)
        .field("moverampbool", &M::moverampbool)
        .field("audioSource", &M::audioSource)
        .method("DisplaceRamp", &M::DisplaceRamp)
        .method("RampPos", &M::RampPos)
        .method("playsound", &M::playsound);
}

} // namespace game
