#pragma once
// A sound gate: a clip and a burst of particles when the player's vehicle passes.
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class AudioClip;
class AudioSource;
class ParticleSystem;
} // namespace engine

namespace game {

using namespace engine;

class Volume_Collider : public Behaviour {
public:
    static constexpr float kVolume = 0.7f;

    std::shared_ptr<AudioClip> Clip;
    Ref<ParticleSystem> sur;
    Ref<AudioSource> audioSource;   // the source on this object, found at start

    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<Volume_Collider>& t);
};

} // namespace game
