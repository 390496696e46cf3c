#pragma once
// The behaviour of the "Loading" scene, through which every scene change passes: an interstitial
// before a run, a short wait, then the target (DataStorage.sceneToBeLoadName) loads in the
// background while the bar follows its progress.
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
}

namespace game {

using namespace engine;

class LoadingScene : public Behaviour {
public:
    static constexpr float kGamePlayWait = 1.0f;   // seconds before a run's scene starts loading
    static constexpr float kOtherWait = 0.4f;
    static constexpr float kBarSpeed = 0.5f;        // the bar moves at most this much per second

    Ref<Image> FillBar;   // fill amount 0..1 follows the load's progress

    void start() override;
    static void reflect(TypeInfo<LoadingScene>& t);

private:
    Routine Load();
};

} // namespace game
