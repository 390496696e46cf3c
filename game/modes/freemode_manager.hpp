#pragma once
// Free mode's pickup sets, gem arrow and ad breaks: the data the arena carries and the gameplay
// controller reads: its scene data and its instance.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class ParticleSystem;
class Text;
} // namespace engine

namespace game {

using namespace engine;

class FreemodeManager : public Behaviour {
public:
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

    void awake() override;
    static void reflect(TypeInfo<FreemodeManager>& t);

private:
    static Ref<FreemodeManager> instance_;
};

} // namespace game
