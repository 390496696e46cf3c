#pragma once
// Shows the medium-rectangle banner while its object is shown, on devices with enough memory for it.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ShowRectangularBanner : public Behaviour {
public:
    // Devices at or below this much memory (MB) get no banner and no automatic interstitial.
    static constexpr int kMemoryThresholdMB = 2000;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<ShowRectangularBanner>&) {}
};

} // namespace game
