#pragma once
// The spline ride of cutscenes: its flags and actions shared by every ride in the scene. The gameplay
// controller fires the clean-up action when a cutscene is skipped and reads the flags.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class SplineTweener : public Behaviour {
public:
    static bool reachedWithoutAnim, reached, stop;
    static SceneEvent startCutScene;      // every enabled ride subscribes its StartAnim
    static SceneEvent destroyObjAcrion;   // ... and its DestroyObj
    static void reflect(TypeInfo<SplineTweener>& t);
};

} // namespace game
