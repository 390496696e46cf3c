#pragma once
// A customisation list comes to rest with one item squarely in the marker's frame: once the finger
// is off and the glide has slowed, the content eases to the nearest multiple of `step` (the item
// pitch; at 0 the first item sits in the frame), within its ends. A list left between two items
// would show the frame across both while only the last one entered is fitted.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ListSnap : public Behaviour {
public:
    float step = 92;            // canvas units between two items' centres
    float settleSpeed = 120;    // below this glide speed (units per second) the list snaps
    float rate = 12;            // of the easing, per second

    void lateUpdate() override;

    static void reflect(TypeInfo<ListSnap>& t);
};

} // namespace game
