/*
 * Plays a break-up as one timed routine: the part and the fires go 0.05 s after the call, the
 * object about 1.05 s after it.
 */
#include "game/track/effects/crash_controller.hpp"

namespace game {

void CrashController::Crash() { startRoutine(crashRoutine(), "Crash"); }

Routine CrashController::crashRoutine() {
    co_await WaitForSeconds(kBreakDelay);
    // Once detached, the part is not destroyed along with this object.
    if (body) body->setParent(nullptr, true);
    if (fire)
        for (Transform* c : fire->transform().children()) c->gameObject().setActive(true);
    co_await WaitForSeconds(kRemoveDelay);
    if (shouldDestroyObject) destroy(&gameObject());
}

void CrashController::reflect(TypeInfo<CrashController>& t) {
    t.field("body", &CrashController::body)
        .field("fire", &CrashController::fire)
        .field("shouldDestroyObject", &CrashController::shouldDestroyObject)
        .method("Crash", &CrashController::Crash);
}

} // namespace game
