#pragma once
// A placeholder bar that keeps the banner's place on screen for the rest of the run once a screen made
// it. Screens that carry one again do not stack copies: a later one removes itself.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class BannerDummyBar : public Behaviour {
public:
    void awake() override;
    void onDestroy() override;

    static void reflect(TypeInfo<BannerDummyBar>&) {}

private:
    static Ref<BannerDummyBar> kept_;
};

} // namespace game
