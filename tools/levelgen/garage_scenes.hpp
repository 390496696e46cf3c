#pragma once
// The garages: "Selection" (the vehicle garage and its customisation view) and "SuperSelection" (the
// super-car garage with a hero beside each car). Both are a lit stage with a turntable in a garage
// hall, the camera animated between the stage view and a close view for customising.
#include <memory>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/math.hpp"
#include "tools/levelgen/catalogue.hpp"

namespace engine {
class GameObject;
class Material;
class Scene;
} // namespace engine

namespace levelgen {

// What the garage recolours on a vehicle, in the garage and in a run alike: its own tyre material on
// every "Tyre", and sticker panels on both sides of its body ("Garage/Sticker/<n>", a super car's skin
// "Garage/Skin/<n>"), clear until a sticker is chosen.
struct GarageDress {
    std::vector<engine::Ref<engine::GameObject>> tyres;
    std::shared_ptr<engine::Material> body, sticker, tyre;
    engine::Vec3 size{0};   // the body's size in the model's frame
};
GarageDress dressVehicle(engine::GameObject& car, const VehicleDesc& desc);

void buildSelectionScene(const Catalogue& c, engine::Scene& into);
void buildSuperSelectionScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
