#include "tools/levelgen/gameplay_scene.hpp"

#include <sstream>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/gameplay/loading_scene.hpp"
#include "game/gameplay/main_script.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vocabulary.hpp"

namespace levelgen {

using namespace engine;
using game::MainScript;

void buildGameplayPanels(MainScript& msRef, GameObject* canvas) {
    MainScript* ms = &msRef;
    game::UIObj& ui = ms->CanvasObj;
    // Level complete.
    GameObject* complete = panel("LevelCompleteScreen", canvas, "LEVEL COMPLETE", Vec2(820, 560));
    GameObject* cbox = &complete->transform().child(0)->gameObject();
    ms->CompleteScreen = rect("CompleteScreen", cbox, kStretch, Vec2(0), Vec2(0));
    ui.CashText = label(ms->CompleteScreen, "CashText", "0$", 64, kTop, Vec2(0, -150), Vec2(600, 80), TextAnchor::MiddleCenter, 0xffd23a);
    ui.LCTimeText = label(ms->CompleteScreen, "LCTimeText", "00:00", 44, kTop, Vec2(0, -230), Vec2(600, 60));
    ms->Buttons = rect("Buttons", cbox, kBottom, Vec2(0, 80), Vec2(760, 110));
    button("Next", ms->Buttons, kCentre, Vec2(-250, 0), Vec2(230, 100), 0x2ab84a, "NEXT");
    button("Garage", ms->Buttons, kCentre, Vec2(0, 0), Vec2(230, 100), 0x1a8cff, "GARAGE");
    button("Menu", ms->Buttons, kCentre, Vec2(250, 0), Vec2(230, 100), 0x5a6a84, "MENU");
    ms->DoubleRewardDialog = rect("DoubleRewardDialog", cbox, kCentre, Vec2(0, -40), Vec2(600, 120), false);
    button("DoubleReward", ms->DoubleRewardDialog, kCentre, Vec2(0), Vec2(420, 110), 0xffb21a, "x2 REWARD");
    ui.DoubleReward = ms->DoubleRewardDialog;
    ms->newWorldOpenPopup = rect("NewWorld", canvas, kTop, Vec2(0, -60), Vec2(640, 90), false);
    label(ms->newWorldOpenPopup, "Text", "NEW WORLD UNLOCKED!", 48, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0x2ae05a);
    ms->newVehicleOpenPopup = rect("NewVehicle", canvas, kTop, Vec2(0, -60), Vec2(640, 90), false);
    label(ms->newVehicleOpenPopup, "Text", "NEW VEHICLE UNLOCKED!", 48, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0x2ae05a);
    ms->newModeOpenPopup = rect("NewMode", canvas, kTop, Vec2(0, -60), Vec2(640, 90), false);
    label(ms->newModeOpenPopup, "Text", "NEW MODE UNLOCKED!", 48, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0x2ae05a);
    ui.LevelCompleteScreen = complete;

    GameObject* fail = panel("LevelFailScreen", canvas, "LEVEL FAILED");
    GameObject* fbox = &fail->transform().child(0)->gameObject();
    for (const char* hint : {"Time Up", "Low Health", "On Fall"}) {
        GameObject* g = rect(std::string("Hint ") + hint, fbox, kTop, Vec2(0, -180), Vec2(640, 80), false);
        label(g, "Text", hint, 56, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xe0284a);
        ui.failGuid.push_back(g);
    }
    button("Retry", fbox, kBottom, Vec2(-170, 80), Vec2(300, 110), 0x2ab84a, "RETRY");
    button("Menu", fbox, kBottom, Vec2(170, 80), Vec2(300, 110), 0x5a6a84, "MENU");
    ui.LevelFailScreen = fail;

    GameObject* pvp = panel("MultiPlayerCompScreen", canvas, "RACE RESULT", Vec2(860, 560));
    GameObject* vbox = &pvp->transform().child(0)->gameObject();
    GameObject* win = rect("Winner", vbox, kCentre, Vec2(-200, 40), Vec2(200, 200));
    ms->MultiPlayerWinnerImg = image(win, 0xffffff);
    ms->MultiPlayerWinnerImg->sprite = asset<Sprite>("Sprites/Player");
    ms->MultiPlayerWinnerName = label(vbox, "WinnerName", "YOU", 44, kCentre, Vec2(-200, -100), Vec2(320, 60), TextAnchor::MiddleCenter, 0x2ae05a);
    GameObject* lose = rect("Loser", vbox, kCentre, Vec2(200, 40), Vec2(160, 160));
    ms->MultiPlayerLosserImg = image(lose, 0xb0b0b0);
    ms->MultiPlayerLosserImg->sprite = asset<Sprite>("Sprites/Avatar0");
    ms->MultiPlayerLosserName = label(vbox, "LoserName", "", 40, kCentre, Vec2(200, -100), Vec2(320, 60), TextAnchor::MiddleCenter, 0xe0284a);
    button("Next", vbox, kBottom, Vec2(0, 80), Vec2(300, 110), 0x2ab84a, "NEXT");
    ui.MultiPlayerCompScreen = pvp;
    ms->PlayerSprite = asset<Sprite>("Sprites/Player");
    for (int i = 0; i < 4; ++i) ms->OpponentSprite.push_back(asset<Sprite>("Sprites/Avatar" + std::to_string(i)));

    auto simple = [&](const std::string& name, const std::string& title, const std::vector<std::pair<std::string, unsigned>>& buttons) {
        GameObject* p = panel(name, canvas, title);
        GameObject* box = &p->transform().child(0)->gameObject();
        const float n = float(buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i)
            button(buttons[i].first, box, kBottom, Vec2((float(i) - (n - 1) / 2) * 320, 80), Vec2(290, 110), buttons[i].second, buttons[i].first);
        return p;
    };
    ui.AllLevelComplete = simple("AllLevelComplete", "ALL LEVELS DONE!", {{"MENU", 0x5a6a84}});
    ui.RateUsScreen = simple("RateUsScreen", "ENJOYING SKYRAMP?", {{"LATER", 0x5a6a84}, {"RATE", 0x2ab84a}});
    ui.WatchVideoScreen = simple("WatchVideoScreen", "MORE TIME?", {{"NO", 0x5a6a84}, {"WATCH", 0xffb21a}});
    ui.ReSpawnByVideoScreen = simple("ReSpawnByVideoScreen", "CONTINUE?", {{"NO", 0x5a6a84}, {"WATCH", 0xffb21a}});
    ui.HealthVideo = simple("HealthVideo", "REFILL HEALTH?", {{"NO", 0x5a6a84}, {"WATCH", 0xffb21a}});
    ui.helpPanel = simple("HelpPanel", "HOW TO DRIVE", {{"OK", 0x2ab84a}});
    ui.StuntModeComplete = simple("StuntModeComplete", "MODE COMPLETE!", {{"MENU", 0x5a6a84}});
    ui.TryVehicle = simple("TryVehicle", "TRY A NEW RIDE?", {{"NO", 0x5a6a84}, {"TRY", 0xffb21a}});
    ui.SurpriseLevelComplete = simple("SurpriseLevelComplete", "SURPRISE CLEARED!", {{"NEXT", 0x2ab84a}});
    GameObject* parking = rect("ParkingUI", canvas, kTop, Vec2(0, -200), Vec2(560, 50), false);
    image(parking, 0x000000, 0.6f);
    auto* parkFill = image(rect("LoadingBar", parking, kStretch, Vec2(0), Vec2(-8, -8)), 0x2ae05a);
    parkFill->type = ImageType::Filled;
    parkFill->setFillAmount(0);
    ui.ParkingUI = parking;
}

} // namespace levelgen
