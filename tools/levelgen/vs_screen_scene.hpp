#pragma once
// "VsScreen": the race opponent draw. The player's card on the left, the opponent's on the right
// with its name and avatar rolling through the draw, "VS" between them and the next button once the
// opponent is drawn.
namespace engine {
class Scene;
}

namespace levelgen {

struct Catalogue;
void buildVsScreenScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
