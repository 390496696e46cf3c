#pragma once
// The surprise level: the reward of a video on the completion panel. A level of a later world is
// drawn at random and started at once; where the regular progression goes on afterwards is kept in
// DataStorage.lastEnv / lastMode / lastLevel, which the gameplay controller restores when the
// surprise level ends.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class SetSurpriseLevel : public Behaviour {
public:
    static Ref<SetSurpriseLevel> Instance;
    int RandomNumber = 0;   // the level drawn last

    void awake() override;
    void onDestroy() override;

    void GiveSurpriseLevel();
    void StartSurpriseLevelNow(int No);

    // The levels a surprise from `mode` is drawn from, [first, end); false for modes without one.
    static bool drawRange(int mode, int& first, int& end);
    // The mode and world a surprise level is played in.
    static void modeAndWorldOf(int level, int& mode, int& world);

    static void reflect(TypeInfo<SetSurpriseLevel>& t);
};

} // namespace game
