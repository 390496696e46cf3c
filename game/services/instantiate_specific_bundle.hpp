#pragma once
// A placeholder in a scene for a prefab of the extra-track pack: when it starts it places a copy of the
// pack asset AssetNumber at its own position and rotation, as its child. Without the pack it stays empty.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class InstantiateSpecificBundle : public Behaviour {
public:
    int AssetNumber = 0;
    Ref<GameObject> Env;   // the placed copy

    void start() override;

    static void reflect(TypeInfo<InstantiateSpecificBundle>& t);
};

} // namespace game
