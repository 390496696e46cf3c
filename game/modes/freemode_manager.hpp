#pragma once
// Free mode: pickup sets laid out one after another (the gem is pickup 5 of a set; the arrow on the
// vehicle points to it), an ad break every 121 s of play with a real-time 3-2-1 countdown and a
// continue button, and the run's totals reported when the mode ends.
#include <vector>

#include "engine/core/behaviour.hpp"
#include "game/run/run_context.hpp"

namespace engine {
class ParticleSystem;
class Text;
class WaypointContainer;
} // namespace engine

namespace game {

using namespace engine;

class FreemodeManager : public Behaviour {
public:
    static constexpr float kAdInterval = 121.0f;   // game seconds between ad breaks
    static constexpr int kPickups = 11;
    static constexpr int kGem = 5;
    static constexpr float kNextSetDelay = 2.0f;

    static FreemodeManager* Instance();
    std::vector<Ref<Transform>> ParentDiamondPosers;
    std::vector<Ref<Transform>> Picksups;
    std::vector<Ref<ParticleSystem>> pickupParticles;
    int SequenceIndex = 0;
    Vec3 CurrentDiamond{0};
    Ref<GameObject> DiretionArrow;
    float FreeMode_AdTime = 0;
    bool showadsbool = false;
    int ads_watched = 0, Gems_Acquired = 0;
    Ref<GameObject> AdShowingPanel, showadstext_Obj, ContinueButton;
    Ref<Text> Title, ADTimeDisplayer_Text;
    Ref<GameObject> CoinParent;
    // The bot's route in the arena: its one point follows the gem.
    Ref<WaypointContainer> BotRoute;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;
    void lateUpdate() override;

    void CustomStart();
    void SetUpDiamond_Func();
    void DeactivePickup(int i);
    void resetDiamonds();
    void GameContinue();
    void SetFinalOstavoValues();
    Routine AdRoutine();

    static void reflect(TypeInfo<FreemodeManager>& t);

private:
    void checkAdBreak();
    void showCountdown(const char* digit);
    static Ref<FreemodeManager> instance_;
    RunLink link_;
};

class PickUpScript : public Behaviour {
public:
    int ID = 0;   // the pickup's index in FreemodeManager.Picksups
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<PickUpScript>& t);
};

} // namespace game
