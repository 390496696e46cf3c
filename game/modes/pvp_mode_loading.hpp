#pragma once
// The versus screen: a roulette of twenty draws, one every 0.1 s, over the opponents' names and
// avatars; the last draw is the race opponent, and only then the next button shows.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class AudioSource;
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

using namespace engine;

class PVPModeLoading : public Behaviour {
public:
    static constexpr int kDraws = 20;
    static constexpr float kStep = 0.1f;   // game seconds between draws

    static int OpponentIndex;   // index into MainScript.MultiplayerCars and OpponentSprite

    std::vector<std::string> OpponentsNames{"Sophia", "William", "Mia", "James"};
    std::vector<std::shared_ptr<Sprite>> AvatarSprites;
    Ref<Image> OpponentAvatarImage, PlayerAvatarImage;
    Ref<Text> OpponentName, PlayerName;
    Ref<GameObject> VsImage, NextButton;
    Ref<AudioSource> PlayerSelectionSound;
    int Counter = 0;

    void start() override;
    void SetOpponent();
    void BtnNext();
    static void reflect(TypeInfo<PVPModeLoading>& t);
};

} // namespace game
