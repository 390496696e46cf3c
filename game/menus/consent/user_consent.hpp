#pragma once
// The consent screen: asks once whether the ad network may start, then hands over to the main menu
// after a fixed wait with an app-open ad. Declining starts no ad network in this run and the question
// comes back at the next start; agreeing is remembered. The setting ads.assumeConsent (scripted
// runs) counts as an agreement given before, without storing one.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class UserConsent : public Behaviour {
public:
    // Seconds of game time before the app-open ad, and from the ad to the main menu.
    static constexpr float kWaitBeforeAd = 10.0f;
    static constexpr float kWaitAfterAd = 3.0f;
    static constexpr int kPolicies = 7;

    Ref<GameObject> Panel;   // the consent dialog
    int Policy = 0;          // which publisher entry's privacy policy PrivacyPolicy opens (0..6)

    void start() override;

    void Ok();
    void No();
    void PrivacyPolicy();
    void LoadMainMenuScene();

    // The hand-over to the main menu has begun (the question is answered or was answered before).
    bool handingOver() const { return handingOver_; }

    static void reflect(TypeInfo<UserConsent>& t);

private:
    Routine HandOver();
    void beginHandOver();
    bool handingOver_ = false;
};

} // namespace game
