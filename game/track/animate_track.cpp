/*
 * Throws the pieces of a track off their places and hides them on the first enabling, then brings
 * them back one at a time. The start releases two; after that each piece's trigger, once a player
 * or opponent vehicle enters it, asks the track for the next. A released piece is activated and
 * glides home in its own routine, so several can be in flight together. The piece list and the
 * list of home positions are matched by index and must stay so while pieces fly.
 */
#include "game/track/animate_track.hpp"

#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "game/track/track_common.hpp"

namespace game {

Ref<AnimateTrack> AnimateTrack::instance;

void AnimateTrack::awake() { instance = this; }

void AnimateTrack::onEnable() {
    if (scattered_) return;
    scattered_ = true;
    // Empty slots keep a zero entry, so both lists stay aligned.
    _originalPosition.assign(tracksList.size(), Vec3(0));
    for (size_t i = 0; i < tracksList.size(); ++i) {
        GameObject* piece = tracksList[i].get();
        if (!piece) continue;
        Transform& t = piece->transform();
        _originalPosition[i] = t.localPosition();
        // Z is left alone: with a threshold of 12, a piece at (0, 0, 40) might start from (-7, 5,
        // 40).
        t.setLocalPosition(t.localPosition() + Vec3(Random::range(-positionThreshold, positionThreshold),
                                                     Random::range(-positionThreshold, positionThreshold), 0));
        // A SingleTrack already on the object is reused and only linked to this track, so no
        // object gets a second trigger script from here.
        auto equip = [this](GameObject& g) {
            auto* st = g.getComponent<SingleTrack>();
            if (!st) st = g.addComponent<SingleTrack>();
            st->animateTrack = this;
        };
        if (piece->compareTag("MixRamps"))
            for (Transform* c : t.children()) equip(c->gameObject());
        else
            equip(*piece);
        // Being inactive is what marks a piece as still to come. StartMovingTrack takes the first
        // inactive one, so a piece switched off later would be picked again.
        piece->setActive(false);
    }
}

void AnimateTrack::start() {
    // The first call activates piece 0, so the second finds piece 1. If no slot is empty, the
    // first trigger entered then releases piece 2.
    StartMovingTrack();
    StartMovingTrack();
}

void AnimateTrack::StartMovingTrack() {
    for (size_t i = 0; i < tracksList.size(); ++i) {
        GameObject* piece = tracksList[i].get();
        if (!piece || piece->activeSelf()) continue;
        piece->setActive(true);
        startRoutine(fly(i), "fly");
        return;
    }
}

Routine AnimateTrack::fly(size_t index) {
    // The bounds and the piece are checked again every frame, because the lists are public and may
    // change while the routine waits.
    while (index < tracksList.size() && index < _originalPosition.size()) {
        GameObject* piece = tracksList[index].get();
        if (!piece) co_return;
        Transform& t = piece->transform();
        const Vec3 home = _originalPosition[index];
        const Vec3 d = home - t.localPosition();
        const float dist = glm::length(d), step = animationSpeed * Time::deltaTime();
        // Leaving here also keeps the division by dist below away from zero.
        if (dist <= 0.001f) co_return;
        // The last step lands exactly on home instead of overshooting. At speed 12 and a frame of
        // 0.02 s the step is 0.24: a piece 1 unit away moves 0.24, one 0.2 away is set home.
        t.setLocalPosition(dist <= step ? home : t.localPosition() + d * (step / dist));
        co_await NextFrame{};
    }
}

void AnimateTrack::reflect(TypeInfo<AnimateTrack>& t) {
    t.staticField("instance", &AnimateTrack::instance);
    t.field("animationSpeed", &AnimateTrack::animationSpeed)
        .field("positionThreshold", &AnimateTrack::positionThreshold)
        .field("tracksList", &AnimateTrack::tracksList)
        .field("_originalPosition", &AnimateTrack::_originalPosition)
        .field("spiralCameraFollows", &AnimateTrack::spiralCameraFollows)
        .method("StartMovingTrack", &AnimateTrack::StartMovingTrack);
}

void SingleTrack::start() {
    BoxCollider* box = boxOf(gameObject());
    if (!box) box = gameObject().addComponent<BoxCollider>();
    box->setIsTrigger(true);
    // Tall enough that a vehicle anywhere over the piece is inside it.
    box->setSize(Vec3(box->size().x, 50, box->size().z));
    // Centred at 10 with a height of 50, the box spans local Y from -15 to 35; its X and Z stay as
    // they were.
    box->setCenter(Vec3(box->center().x, 10, box->center().z));
    boxCollider = box;
}

void SingleTrack::onTriggerEnter(Collider& other) {
    // A piece releases at most one other, however many colliders a vehicle has and whichever
    // vehicle comes second.
    if (triggerFlag) return;
    // Only a vehicle spends the piece: a ball or crate rolling through first would otherwise leave
    // the road ahead of the player scattered for good. The race opponent brings pieces in as the
    // player does, so whichever of the two is in front finds its road and the other finds it laid.
    const GameObject& visitor = contactObject(other);
    if (!visitor.compareTag("Player") && !visitor.compareTag("Ai")) return;
    triggerFlag = true;
    if (animateTrack) animateTrack->StartMovingTrack();
}

void SingleTrack::reflect(TypeInfo<SingleTrack>& t) {
    t.field("animateTrack", &SingleTrack::animateTrack)
        .field("triggerFlag", &SingleTrack::triggerFlag)
        .field("boxCollider", &SingleTrack::boxCollider);
}

} // namespace game
