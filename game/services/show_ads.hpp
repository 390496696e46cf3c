#pragma once
// Asks for an interstitial shortly after its screen opens, on devices with enough memory for it.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ShowAds : public Behaviour {
public:
    // The screen it sits on; the gameplay scene asks even before the start-up objects exist.
    std::string index;

    void start() override;
    // Shows an interstitial at once (a test button).
    void TestingAd();

    static void reflect(TypeInfo<ShowAds>& t);

private:
    Routine ShowAfterDelay();
};

} // namespace game
