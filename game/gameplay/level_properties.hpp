#pragma once
// On a level's content: its sky's cube map and the scenery groups a scene event switches per world.
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class Material;
class Texture;
} // namespace engine

namespace game {

using namespace engine;

class LevelProperties : public Behaviour {
public:
    std::shared_ptr<Material> skyBox;
    std::shared_ptr<Texture> Mapcubemap;
    Ref<GameObject> Space, Mountain, Mountan2, City, OtherPorps;

    void awake() override;   // the cube map into the sky material
    // 0 city, 1 space, 2 mountains (one of two, at random), -1 none; other values change nothing.
    void SetUpEnv(int i);

    static void reflect(TypeInfo<LevelProperties>& t);
};

} // namespace game
