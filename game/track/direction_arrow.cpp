/*
 * Turns an arrow towards the current entry of a list of waypoints. The list gathers its child
 * objects when it starts, and each step forward passes the new index to the arrow, which looks
 * that entry up and turns to it every frame. The two sides find each other through static
 * instances, so the arrow polls until a list has registered. In Free mode the list does not set
 * the target.
 */
#include "game/track/direction_arrow.hpp"

#include <glm/geometric.hpp>

#include "game/common/numbering.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {
} // namespace

Ref<ArrowDirectionPoints> ArrowDirectionPoints::instance;

void ArrowDirectionPoints::awake() {
    if (!instance) instance = this;
}

void ArrowDirectionPoints::onDestroy() {
    // Only the registered object clears the slot, so destroying a duplicate leaves the first one
    // reachable.
    if (instance.get() == this) instance = nullptr;
}

void ArrowDirectionPoints::start() {
    for (Transform* t : transform().children()) targetPoints.push_back(&t->gameObject());
    targetPointIndex = 0;
}

void ArrowDirectionPoints::NextPoint() {
    // With three waypoints the index goes 0, 1, 2; at 2 the test 2 + 1 >= 3 returns and the arrow
    // stays on the last. An empty list returns here too.
    if (targetPointIndex + 1 >= int(targetPoints.size())) return;
    targetPointIndex += 1;
    if (CarDirectionArrowScript::instance) CarDirectionArrowScript::instance->UpdateTarget(targetPointIndex);
}

void ArrowDirectionPoints::reflect(TypeInfo<ArrowDirectionPoints>& t) {
    t.staticField("instance", &ArrowDirectionPoints::instance);
    t.field("targetPoints", &ArrowDirectionPoints::targetPoints)
        .field("targetPointIndex", &ArrowDirectionPoints::targetPointIndex)
        .method("NextPoint", &ArrowDirectionPoints::NextPoint);
}

Ref<CarDirectionArrowScript> CarDirectionArrowScript::instance;

void CarDirectionArrowScript::awake() {
    if (!instance) instance = this;
}

void CarDirectionArrowScript::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void CarDirectionArrowScript::UpdateTarget(int val) {
    if (DataStorage::Current_Mode() == Mode::Free) return;
    ArrowDirectionPoints* points = ArrowDirectionPoints::instance.get();
    // An index outside the list leaves the former target in place.
    if (!points || val < 0 || val >= int(points->targetPoints.size())) return;
    target = points->targetPoints[size_t(val)];
}

void CarDirectionArrowScript::onEnable() {
    startRoutine(handOver(), "handOver");
    if (DataStorage::Current_Mode() == Mode::Derby) gameObject().setActive(false);
}

Routine CarDirectionArrowScript::handOver() {
    co_await WaitForSeconds(5.0f);
    const int mode = DataStorage::Current_Mode();
    if (mode == Mode::Free || mode == Mode::Derby)
        if (FreemodeManager* fm = FreemodeManager::Instance()) fm->DiretionArrow = &gameObject();
}

void CarDirectionArrowScript::start() { startRoutine(findWaypoints(), "findWaypoints"); }

Routine CarDirectionArrowScript::findWaypoints() {
    // The list may register later than the arrow starts, so it is looked for every 0.2 s.
    if (DataStorage::Current_Mode() == Mode::SciFi) co_await WaitForSeconds(1.0f);
    while (!ArrowDirectionPoints::instance) co_await WaitForSeconds(0.2f);
    UpdateTarget(0);
}

void CarDirectionArrowScript::lateUpdate() {
    if (!target) return;
    const Vec3 d = target->transform().position() - transform().position();
    // At almost no distance there is no direction to look along, so the last rotation stays.
    if (glm::length(d) > 1e-4f) transform().lookAt(target->transform().position());
}

void CarDirectionArrowScript::reflect(TypeInfo<CarDirectionArrowScript>& t) {
    t.staticField("instance", &CarDirectionArrowScript::instance);
    t.field("target", &CarDirectionArrowScript::target).method("UpdateTarget", &CarDirectionArrowScript::UpdateTarget);
}

} // namespace game
