#pragma once
// Small behaviours that dress a run as it starts: a label hidden in races, objects hidden in races,
// and an object shown or hidden a while after something appears.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

// Hides its own object in a race.
class TurnOffLevelTxtPvp : public Behaviour {
public:
    void awake() override;
    static void reflect(TypeInfo<TurnOffLevelTxtPvp>& t);
};

// Hides every object of the list in a race (mode 5).
class TurnOffObjects : public Behaviour {
public:
    std::vector<Ref<GameObject>> ObjectsToClose;
    void awake() override;
    static void reflect(TypeInfo<TurnOffObjects>& t);
};

// Each time its object appears: after `delay` seconds of game time `item` is shown (or hidden).
class DelayAppear : public Behaviour {
public:
    Ref<GameObject> item;
    float delay = 3;
    bool show = true;
    void onEnable() override;
    static void reflect(TypeInfo<DelayAppear>& t);

private:
    Routine Appear();
};

} // namespace game
