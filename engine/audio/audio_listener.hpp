#pragma once
// The ear of the scene (usually on the main camera): spatial sources are heard from its position. The
// master volume and pause belong to all listeners together, like a device's volume.
#include "engine/core/component.hpp"

namespace engine {

class AudioListener : public Behaviour {
public:
    // Master volume 0..1 (values outside are clamped) and pause, of the running engine.
    static float volume();
    static void setVolume(float v);
    static bool pause();
    static void setPause(bool paused);

    static void reflect(TypeInfo<AudioListener>& t);

    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
