#pragma once
// A ground-colour probe (a content tool): twice a second, the colour of the ground texture straight
// below is shown on `cube`'s material.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class TextureRayCast : public Behaviour {
public:
    static constexpr float kInterval = 0.5f;
    static constexpr float kReach = 1000.0f;

    Ref<GameObject> cube;

    // One probe now; false when nothing with a readable main texture lies below.
    bool Probe();

    void awake() override;
    static void reflect(TypeInfo<TextureRayCast>& t);

private:
    void probeTick() { Probe(); }
};

} // namespace game
