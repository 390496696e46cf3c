#pragma once
// The run-long object that switches the platform's debug log output on, activates the crash reporter
// (by showing the object that hosts it) and listens for the system's low-memory warning. One lives for the
// whole run; a later one destroys itself.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class LowMemory : public Behaviour {
public:
    // The scene object hosting the crash reporter; shown at start.
    Ref<GameObject> crashReporter;

    void start() override;
    void onDestroy() override;

    // Registered for the low-memory warning; there is nothing the game frees on it.
    void OnLowMemory() {}

    static void reflect(TypeInfo<LowMemory>& t);

private:
    static Ref<LowMemory> kept_;   // the one kept for the run; a later one destroys itself
    int listener_ = 0;
};

} // namespace game
