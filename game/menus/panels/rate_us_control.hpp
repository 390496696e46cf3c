#pragma once
// The rating prompt: the player picks one to five stars and presses rate. Four or five stars open
// the game's store page; fewer only thank the player. Either way the prompt closes a second later
// and the answer is remembered ("Rate_Us").
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class RateUsControl : public Behaviour {
public:
    static constexpr int kStoreStars = 4;   // from this many stars the store page opens
    static constexpr float kCloseDelay = 1.0f;

    // The star objects; a star is drawn filled by its first child.
    std::vector<Ref<GameObject>> Stars;
    Ref<GameObject> StarsObj, RateusB, ThankYouNote;
    int c = 0;   // stars chosen

    void onEnable() override;

    void OnStarsClick(int count);
    void RateUs();
    void closeRating();   // the delayed end of RateUs

    static void reflect(TypeInfo<RateUsControl>& t);
};

} // namespace game
