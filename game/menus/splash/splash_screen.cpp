/*
 * Fills a bar over Seconds of game time in a routine begun by start(), then loads the consent
 * scene, or logs an error and stays put when the build lacks it.
 */
#include "game/menus/splash/splash_screen.hpp"

#include <algorithm>

#include "engine/ui/image.hpp"
#include "game/common/scene_names.hpp"

namespace game {

void SplashScreen::start() { startRoutine(Fill(), "Fill"); }

Routine SplashScreen::Fill() {
    // A negative Seconds counts as zero: the loop is skipped and the scene check follows at once.
    const float total = std::max(Seconds, 0.0f);
    float t = 0;
    if (FillBar) FillBar->setFillAmount(0);
    while (t < total) {
        co_await NextFrame();
        t += Time::deltaTime();
        if (FillBar) FillBar->setFillAmount(total > 0 ? t / total : 1.0f);
    }
    if (!SceneManager::hasScene(Scenes::kUserConsent)) {
        Log::error(std::string("Splash: there is no scene \"") + Scenes::kUserConsent + "\" in this build; staying here");
        co_return;
    }
    SceneManager::loadScene(Scenes::kUserConsent);
}

void SplashScreen::reflect(TypeInfo<SplashScreen>& t) {
    t.field("FillBar", &SplashScreen::FillBar).field("Seconds", &SplashScreen::Seconds);
}

} // namespace game
