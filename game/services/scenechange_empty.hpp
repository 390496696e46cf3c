#pragma once
// Bound to an event of a bootstrap scene: moves on to the splash screen.
#include "engine/core/behaviour.hpp"
#include "game/common/scene_names.hpp"

namespace game {

using namespace engine;

class ScenechangeEmpty : public Behaviour {
public:
    static constexpr const char* kNextScene = Scenes::kSplash;

    void Chenge();

    static void reflect(TypeInfo<ScenechangeEmpty>& t);
};

} // namespace game
