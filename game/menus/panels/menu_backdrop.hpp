#pragma once
// The look of a menu screen's 3D backdrop: its sky and fog, set when the screen opens (a run leaves
// its world's sky and fog behind).
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class Material;
}

namespace game {

using namespace engine;

class MenuBackdrop : public Behaviour {
public:
    std::shared_ptr<Material> Sky;
    bool Fog = false;
    Color FogColor{0.6f, 0.7f, 0.85f, 1};

    void awake() override;

    static void reflect(TypeInfo<MenuBackdrop>& t);
};

} // namespace game
