#include "game/track/spline_tweener.hpp"

namespace game {

bool SplineTweener::reachedWithoutAnim = false;
bool SplineTweener::reached = false;
bool SplineTweener::stop = false;
SceneEvent SplineTweener::startCutScene;
SceneEvent SplineTweener::destroyObjAcrion;

void SplineTweener::reflect(TypeInfo<SplineTweener>& t) {
    t.staticField("reachedWithoutAnim", &SplineTweener::reachedWithoutAnim)
        .staticField("reached", &SplineTweener::reached)
        .staticField("stop", &SplineTweener::stop);
}

} // namespace game
