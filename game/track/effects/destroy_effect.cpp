/*
 * Removes its object after a delay or on a key press, both through one method that acts once.
 */
#include "game/track/effects/destroy_effect.hpp"

#include "engine/ui/key_presses.hpp"

namespace game {

void DestroyEffect::start() { startRoutine(removeLater(), "removeLater"); }

Routine DestroyEffect::removeLater() {
    co_await WaitForSeconds(kLifetime);
    remove(false);
}

void DestroyEffect::update() {
    for (const char* key : {"Z", "X", "C"})
        if (engine::KeyPresses::pressedThisFrame(key)) {
            remove(true);
            return;
        }
}

void DestroyEffect::remove(bool early) {
    if (removed_) return;
    removed_ = true;
    // Only the key path has a waiting timer to stop; the timer path is that routine itself.
    if (early) stopRoutine("removeLater");
    destroy(&gameObject());
}

void DestroyEffect::reflect(TypeInfo<DestroyEffect>&) {}

} // namespace game
