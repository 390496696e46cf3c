#pragma once
// The garages: "Selection" (the vehicle garage and its customisation view) and "SuperSelection" (the
// super-car garage with a hero beside each car). Both are a lit stage with a turntable in a garage
// hall, the camera animated between the stage view and a close view for customising.
#include "tools/levelgen/catalogue.hpp"

namespace engine {
class Scene;
}

namespace levelgen {

void buildSelectionScene(const Catalogue& c, engine::Scene& into);
void buildSuperSelectionScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
