#pragma once
// The hero-skin buttons of the super-car garage's customisation view: they pop in one after another
// when the panel shows and go away with it.
#include <memory>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Material;
class Texture;
} // namespace engine

namespace game {

using namespace engine;

class SuperHeroCustomization : public Behaviour {
public:
    std::vector<Ref<GameObject>> Buttons;   // in reveal order
    std::shared_ptr<Material> SuperHeroCarMat;
    std::vector<std::shared_ptr<Texture>> SuperHeroCarTexure;

    void onEnable() override;
    void onDisable() override;
    void SetHeroTexture(int textureNum);

    static void reflect(TypeInfo<SuperHeroCustomization>& t);

private:
    Routine reveal();
};

} // namespace game
