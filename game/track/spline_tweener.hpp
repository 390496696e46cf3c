#pragma once
// The spline ride of cutscenes: an object carried along a path; at the end it is hidden and either
// the next animation object is shown or the shared flag says the ride ended without one. The flags
// and the two actions are shared by every ride in the scene: the gameplay controller fires the
// clean-up action when a cutscene is skipped and reads the flags.
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class SplinePath;
}

namespace game {

using namespace engine;

class SplineTweener : public Behaviour {
public:
    static bool reachedWithoutAnim, reached, stop;
    static SceneEvent startCutScene;      // every enabled ride subscribes its StartAnim
    static SceneEvent destroyObjAcrion;   // ... and its DestroyObj

    Ref<GameObject> animPlan;   // shown when the ride ends; may be empty
    float target = 1;
    float duration = 1;         // seconds
    float alpha = 0;            // progress, 0 to 1
    Ref<SplinePath> mySpline;
    Ref<GameObject> myObject;   // what rides

    void StartAnim();
    void DestroyObj();

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeInfo<SplineTweener>& t);

private:
    Routine ride();
    int startId_ = -1, destroyId_ = -1;
};

} // namespace game
