#pragma once
// Driving hints during a run: one hint object at a time (speed up, slow down, left, right, traffic).
// A scene that sets HelpStage to None shows none.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

enum class Stage { None = 0, SpeedUp = 1, slow = 2, Left = 3, Right = 4, Traffic = 5 };

class HelpThings : public Behaviour {
public:
    Stage HelpStage = Stage::None;
    std::vector<Ref<GameObject>> HelpObj;
    Ref<GameObject> HelpPanel;   // wired in the scene

    // The one of the scene, found on first use when none is known.
    static HelpThings* Instance();

    void awake() override;
    void onDestroy() override;
    void update() override;

    // Shows hint `action` and hides the others; -1 (or any number that is no hint) hides them all.
    void ActivateHelp(int action);

    static void reflect(TypeInfo<HelpThings>& t);

private:
    static Ref<HelpThings> instance_;
};

} // namespace game
