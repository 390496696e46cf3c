/*
 * Draws the race opponent and leads on to the race. start sets the race flag and mode, makes the
 * first draw and has SetOpponent repeated. Each draw overwrites the name and index of the one
 * before, so the last one stands, and the call after it shows the button.
 */
#include "game/modes/pvp_mode_loading.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

// Static, so the choice outlives this screen's object.
int PVPModeLoading::OpponentIndex = 0;

void PVPModeLoading::start() {
    DataStorage::MultiPlayerMode = true;
    DataStorage::Current_Mode(Mode::Pvp);
    Counter = 0;
    if (VsImage) VsImage->setActive(false);
    if (NextButton) NextButton->setActive(false);
    SetOpponent();
    // The first draw has just been made, so the twentieth falls at 1.9 s; the call at 2.0 s finds
    // Counter at 20 and ends the roulette. The string has to match the name registered in reflect.
    invokeRepeating("SetOpponent", kStep, kStep);
}

void PVPModeLoading::SetOpponent() {
    if (Counter >= kDraws) {
        cancelInvoke("SetOpponent");
        if (VsImage) VsImage->setActive(true);
        if (NextButton) NextButton->setActive(true);
        return;
    }
    // The last name is never drawn: the draw runs over all but the last entry.
    const int names = int(OpponentsNames.size());
    // With too few names Counter stays below kDraws, and the button stays hidden.
    if (names < 2) return;
    if (PlayerSelectionSound) PlayerSelectionSound->play();
    // Four names give 0, 1 or 2. The same index picks the picture, so both lists must be in the
    // same order.
    const int a = Random::range(0, names - 1);
    if (OpponentAvatarImage && size_t(a) < AvatarSprites.size()) OpponentAvatarImage->sprite = AvatarSprites[size_t(a)];
    if (OpponentName) OpponentName->text = OpponentsNames[size_t(a)];
    Counter += 1;
    DataStorage::OpponentName = OpponentsNames[size_t(a)];
    OpponentIndex = a;
}

void PVPModeLoading::BtnNext() {
    if (Counter < kDraws) return;   // the draw is not over: the button is not shown yet
    DataStorage::sceneToBeLoadName = Scenes::kGamePlay;
    SceneManager::loadScene(Scenes::kLoading);
}

void PVPModeLoading::reflect(TypeInfo<PVPModeLoading>& t) {
    using P = PVPModeLoading;
    t.staticField("OpponentIndex", &P::OpponentIndex);
    t.field("OpponentsNames", &P::OpponentsNames)
        .field("AvatarSprites", &P::AvatarSprites)
        .field("OpponentAvatarImage", &P::OpponentAvatarImage)
        .field("PlayerAvatarImage", &P::PlayerAvatarImage)
        .field("OpponentName", &P::OpponentName)
        .field("PlayerName", &P::PlayerName)
        .field("VsImage", &P::VsImage)
        .field("NextButton", &P::NextButton)
        .field("PlayerSelectionSound", &P::PlayerSelectionSound)
        .field("Counter", &P::Counter)
        .method("SetOpponent", &P::SetOpponent)
        .method("BtnNext", &P::BtnNext);
}

} // namespace game
