#pragma once
// Puts the featured mode's tile first in the row of mode tiles, and lays the row out in its order.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ChangeModeSelection : public Behaviour {
public:
    std::vector<Ref<Transform>> modes;   // the tiles, indexed by the featured-mode value
    float Spacing = 186;                 // from one tile's centre to the next, reference pixels

    void start() override;
    // The tiles side by side in child order, centred on this object.
    void arrange();

    static void reflect(TypeInfo<ChangeModeSelection>& t);
};

} // namespace game
