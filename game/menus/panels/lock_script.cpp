/*
 * Plays the reward burst of the gift box and then reloads the active scene. spreadParticles starts
 * the effects and the delayed reload, myFun swaps the picture, and the parts they touch may be
 * left unset.
 */
#include "game/menus/panels/lock_script.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/image.hpp"
#include "game/menus/panels/menu_common.hpp"

namespace game {

void lockScript::spreadParticles() {
    Device::vibrate();
    if (rewardSound) rewardSound->play();
    if (tapToOpenText) tapToOpenText->setActive(false);
    if (rewardText) rewardText->setActive(true);
    if (coinsParticles) coinsParticles->play();
    startRoutine(reloadAfterReward(), "reloadAfterReward");
}

Routine lockScript::reloadAfterReward() {
    // Gives the sound and coins two seconds, since the reload tears this scene down.
    co_await WaitForSeconds(2.0f);
    // Written before the load, so the reloaded scene can already read it.
    DataStorage::setInt("closeBtn2", 1);
    SceneManager::loadScene(SceneManager::activeSceneName());
}

void lockScript::myFun() {
    // Without an Image on this object or a lastImage, the picture stays as it is.
    if (auto* img = getComponent<Image>(); img && lastImage) img->sprite = lastImage;
    Log::debug("DONE");
}

void lockScript::reflect(TypeInfo<lockScript>& t) {
    t.field("lastImage", &lockScript::lastImage)
        .field("coinsParticles", &lockScript::coinsParticles)
        .field("tapToOpenText", &lockScript::tapToOpenText)
        .field("rewardText", &lockScript::rewardText)
        .field("rewardSound", &lockScript::rewardSound)
        .field("closeBtn", &lockScript::closeBtn)
        .method("spreadParticles", &lockScript::spreadParticles)
        .method("myFun", &lockScript::myFun)
        .method("enableFlag", &lockScript::enableFlag)
        .method("disableFlag", &lockScript::disableFlag);
}

} // namespace game
