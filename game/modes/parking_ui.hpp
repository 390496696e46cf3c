#pragma once
// The parking panel: each time it shows, its bar starts empty and fills over three seconds of
// standing still; full, it completes the level through the bay that opened it.
#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
}

namespace game {

using namespace engine;

class ParkingUI : public Behaviour {
public:
    static constexpr float kHoldSeconds = 3.0f;

    Ref<Image> LoadingBar;
    float fillValue = 0;
    Ref<GameObject> ParkingPointer;   // the bay that opened the panel

    void onEnable() override;
    void update() override;
    static void reflect(TypeInfo<ParkingUI>& t);
};

} // namespace game
