/*
 * Runs one routine from the scene's start: it settles on a target scene, waits briefly, then loads
 * it while moving the bar each frame. A missing target is replaced by the main menu before the
 * wait is chosen, so the wait and the interstitial follow the scene really loaded. Without a bar
 * the load goes on unseen.
 */
#include "game/gameplay/loading_scene.hpp"

#include <algorithm>
#include <memory>

#include "engine/ui/image.hpp"
#include "game/common/scene_names.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"

namespace game {

void LoadingScene::start() { startRoutine(Load(), "Load"); }

Routine LoadingScene::Load() {
    std::string target = DataStorage::sceneToBeLoadName;
    if (!SceneManager::hasScene(target)) {
        // A stuck loading screen is the worst outcome: fall back to the main menu when there is one.
        const std::string fallback = Scenes::kMainMenu;
        Log::error("Loading: no scene \"" + target + "\" (DataStorage.sceneToBeLoadName)" +
                   (SceneManager::hasScene(fallback) ? "; going to \"" + fallback + "\"" : "; staying here"));
        if (!SceneManager::hasScene(fallback)) co_return;
        target = fallback;
    }
    const bool gamePlay = target == Scenes::kGamePlay;
    if (gamePlay)
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
    co_await WaitForSeconds(gamePlay ? kGamePlayWait : kOtherWait);

    std::shared_ptr<AsyncOperation> op = SceneManager::loadSceneAsync(target);
    while (!op->isDone()) {
        if (FillBar) {
            const float now = FillBar->fillAmount();
            const float step = kBarSpeed * Time::deltaTime();
            const float goal = op->progress();
            // Moves towards the goal in either direction without passing it. A frame of 0.02 s
            // allows a step of 0.01, so a bar at 0.30 with a goal of 0.90 goes to 0.31.
            FillBar->setFillAmount(goal > now ? std::min(goal, now + step) : std::max(goal, now - step));
        }
        co_await NextFrame();
    }
    if (op->failed()) Log::error("Loading: \"" + target + "\" failed to load");
}

void LoadingScene::reflect(TypeInfo<LoadingScene>& t) { t.field("FillBar", &LoadingScene::FillBar); }

} // namespace game
