#pragma once
// The screens that choose a run's world and level: "EnvSelection" (four world tiles, each with a
// picture of one of its levels taken in the game, over a 3D backdrop) and "LevelSelection" (six rows
// of ten level cards, one per track mode and the derby, scrolled sideways).
#include "tools/levelgen/catalogue.hpp"

namespace engine {
class Scene;
}

namespace levelgen {

void buildEnvSelectionScene(const Catalogue& c, engine::Scene& into);
void buildLevelSelectionScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
