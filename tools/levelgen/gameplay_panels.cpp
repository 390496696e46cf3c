/*
 * Builds the panels that end or interrupt a run, stores them in the controller's fields and
 * connects their buttons. Clicks are wired as a target object plus component and method names held
 * as text, so the game's logic is reached by name and not called from here. The larger result
 * panels are laid out by hand, while the short question panels come from one helper that names
 * each button by its caption, and the wiring finds them again by that caption. A reward button
 * sends its click to a video component on the button itself. The HUD must exist before this code
 * runs, because parts of it are read back through the controller.
 */
#include "tools/levelgen/gameplay_scene.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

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
#include "game/gameplay/enable_vehicle.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/level_complete_ui.hpp"
#include "game/menus/rewarded_video.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vocabulary.hpp"

namespace levelgen {

using namespace engine;
using game::MainScript;

namespace {

// The "no connection" notice a watch-video button shows instead of an ad when offline.
GameObject* noVideoNotice(GameObject* parent, Vec2 pos) {
    // The notice belongs to the panel that asks for it and starts hidden. The caller hands the
    // returned object to a video component's NoVideo field, which is its link to the button.
    GameObject* n = rect("NoVideo", parent, kBottom, pos, Vec2(620, 56), false);
    image(n, 0x000000, 0.7f);
    label(n, "Text", "NO INTERNET CONNECTION", 34, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffd23a);
    return n;
}

// A button of a panel made by `simple` below, by its caption.
GameObject* panelButton(GameObject* panel, const std::string& caption) {
    // The first child of a panel is the box that holds its contents. The search covers the box's
    // direct children and goes no deeper, so a button nested in another rectangle would not be
    // found.
    GameObject* box = &panel->transform().child(0)->gameObject();
    for (int i = 0; i < box->transform().childCount(); ++i) {
        GameObject* g = &box->transform().child(i)->gameObject();
        if (g->name() == caption) return g;
    }
    // A wrong caption stops the build here. Returning null instead would move the failure to the
    // later wiring code, far from the misspelt caption.
    throw std::logic_error(panel->name() + " has no button " + caption);
}

// A watch button whose reward is an operation of the controller.
void watchForReward(GameObject* button, GameObject* ctrl, const char* reward, GameObject* notice) {
    // The click goes to Show on the new component of this same button. The controller's operation
    // is stored separately in OnReward, so pressing the button and earning the reward stay two
    // events.
    auto* ev = button->addComponent<game::RewardedVideoEvent>();
    ev->NoVideo = notice;
    // The component and method are plain text that the compiler does not check. Renaming the
    // operation in the controller means changing the string passed in as the reward too.
    PersistentCall call;
    call.target = ctrl;
    call.component = "MainScript";
    call.method = reward;
    ev->OnReward.calls.push_back(call);
    onClick(button, button, "RewardedVideoEvent", "Show");
}

} // namespace

// Expects a controller whose HUD is already built: the progress bar, the +TIME button and the
// gameplay screen are read from its fields below. Panels are made before their buttons are bound,
// since binding looks the buttons up inside the finished panel.
void buildGameplayPanels(MainScript& msRef, GameObject* canvas) {
    MainScript* ms = &msRef;
    game::UIObj& ui = ms->CanvasObj;
    GameObject* ctrl = &ms->gameObject();
    // Level complete. The panel's controller carries out the destination buttons; "Next" first offers
    // a vehicle trial through the gameplay controller, whose offer moves on to the next level.
    GameObject* complete = panel("LevelCompleteScreen", canvas, "LEVEL COMPLETE", Vec2(820, 560));
    // The component's references are filled in further down, once the objects they point to exist;
    // its RateUsScreen comes last, after the question panels are made.
    auto* lcu = complete->addComponent<game::LevelCompleteUI>();
    GameObject* cbox = &complete->transform().child(0)->gameObject();
    // The figures and the row of buttons are siblings inside the box, not parent and child, so
    // either can be hidden without the other.
    ms->CompleteScreen = rect("CompleteScreen", cbox, kStretch, Vec2(0), Vec2(0));
    ui.CashText = label(ms->CompleteScreen, "CashText", "0$", 64, kTop, Vec2(0, -150), Vec2(600, 80), TextAnchor::MiddleCenter, 0xffd23a);
    ui.LCTimeText = label(ms->CompleteScreen, "LCTimeText", "00:00", 44, kTop, Vec2(0, -230), Vec2(600, 60));
    ms->Buttons = rect("Buttons", cbox, kBottom, Vec2(0, 80), Vec2(760, 110));
    // Four buttons 175 wide stand 190 apart, which leaves gaps of 15. The row reaches from -372.5
    // to 372.5 and so fits the 760 wide parent. Next goes to the gameplay controller, the other
    // three to the panel's own component with the destination as text.
    button("Next", ms->Buttons, kCentre, Vec2(-285, 0), Vec2(175, 100), 0x2ab84a, "NEXT", ctrl, "MainScript", "NextCustom");
    button("Garage", ms->Buttons, kCentre, Vec2(-95, 0), Vec2(175, 100), 0x1a8cff, "GARAGE", complete, "LevelCompleteUI", "ButtonPress", Value(std::string("Garage")));
    button("Retry", ms->Buttons, kCentre, Vec2(95, 0), Vec2(175, 100), 0xffb21a, "RETRY", complete, "LevelCompleteUI", "ButtonPress", Value(std::string("ReStart")));
    button("Menu", ms->Buttons, kCentre, Vec2(285, 0), Vec2(175, 100), 0x5a6a84, "MENU", complete, "LevelCompleteUI", "ButtonPress", Value(std::string("Home")));
    // One size for the row, the one the longest caption fits.
    {
        // The smallest size is known only after the whole row has been looked at, hence two
        // passes. The start value of 1000 lies above the sizes used here, so the first caption
        // replaces it: sizes of 40, 32 and 36 would all become 32.
        int size = 1000;
        for (Text* t : ms->Buttons->getComponentsInChildren<Text>(true)) size = std::min(size, t->fontSize);
        for (Text* t : ms->Buttons->getComponentsInChildren<Text>(true)) t->fontSize = size;
    }
    // The double-reward button on the result, hidden once it has paid.
    GameObject* doubleNotice = noVideoNotice(ms->CompleteScreen, Vec2(0, 150));
    // At 370 wide and 195 either side of the centre, this button and the surprise one leave a gap
    // of 20 between them. Both share the one notice made above, which stands clear of them near
    // the bottom.
    GameObject* x2 = button("DoubleReward", ms->CompleteScreen, kCentre, Vec2(-195, -40), Vec2(370, 100), 0xffb21a, "x2 REWARD");
    auto* x2video = x2->addComponent<game::RewardedVideo>();
    // RewardedVideo serves several offers, and its flags tell them apart. This button sets
    // DoubleReward and the next one SupriseLevel, spelled as the field is.
    x2video->DoubleReward = true;
    x2video->NoVideo = doubleNotice;
    onClick(x2, x2, "RewardedVideo", "showRewardedVideo");
    ui.DoubleReward = x2;
    // A video for a surprise level of a later world, next to it.
    GameObject* surprise = button("SurpriseLevel", ms->CompleteScreen, kCentre, Vec2(195, -40), Vec2(370, 100), 0x8a3aff, "SURPRISE LEVEL");
    auto* surpriseVideo = surprise->addComponent<game::RewardedVideo>();
    surpriseVideo->SupriseLevel = true;
    surpriseVideo->NoVideo = doubleNotice;
    onClick(surprise, surprise, "RewardedVideo", "ShowSurpriseLevelAd");
    // The rewarded-interstitial offer of a double reward (its countdown panel is below).
    ms->DoubleRewardDialog = rect("DoubleRewardDialog", cbox, kCentre, Vec2(0, -40), Vec2(700, 120), false);
    image(ms->DoubleRewardDialog, kPanel, 0.96f);
    button("Watch", ms->DoubleRewardDialog, kCentre, Vec2(-170, 0), Vec2(320, 110), 0xffb21a, "x2 REWARD", complete, "LevelCompleteUI", "OpenDoubleReward");
    // Declining involves two operations of the panel's component: OpenCompleteButtons is given
    // here and DoubleNoThanks on the next line. Dropping either one changes what a refusal does.
    GameObject* noThanks = button("NoThanks", ms->DoubleRewardDialog, kCentre, Vec2(170, 0), Vec2(320, 110), 0x5a6a84, "NO THANKS", complete, "LevelCompleteUI", "OpenCompleteButtons");
    onClick(noThanks, complete, "LevelCompleteUI", "DoubleNoThanks");
    lcu->CompleteScreen = ms->CompleteScreen;
    lcu->Buttons = ms->Buttons;
    lcu->DoubleReward = ms->DoubleRewardDialog;
    // The bar was made with the HUD and is only borrowed here, so this line depends on the HUD
    // having been built first.
    lcu->ProgressBar = ui.ProgressBar;
    // The one-time announcements; their button leads to the screen they announce.
    auto popup = [&](const std::string& name, const std::string& text, const char* op) {
        // The longest text, NEW VEHICLE UNLOCKED!, has 21 characters. At size 36 and 0.8 per
        // character that is about 605 wide, inside the label's 640. A longer announcement needs a
        // smaller size or a wider box, because wrapping is switched off.
        GameObject* p = rect(name, canvas, kTop, Vec2(0, -130), Vec2(660, 230), false);
        image(p, kPanel, 0.96f);
        // Bold capitals are about 0.8 of the size wide: the longest announcement fits the box.
        label(p, "Text", text, 36, kTop, Vec2(0, -50), Vec2(640, 80), TextAnchor::MiddleCenter, 0x2ae05a)->wrap = false;
        button("Continue", p, kBottom, Vec2(0, 70), Vec2(320, 100), 0x2ab84a, "CONTINUE", ctrl, "MainScript", op);
        return p;
    };
    // The popups hang directly on the canvas and not inside a result panel. The scene builder
    // relies on this when it moves them to the end of the canvas's children.
    ms->newWorldOpenPopup = popup("NewWorld", "NEW WORLD UNLOCKED!", "MoveToWorldSelection");
    ms->newVehicleOpenPopup = popup("NewVehicle", "NEW VEHICLE UNLOCKED!", "MoveToGarageScene");
    ms->newModeOpenPopup = popup("NewMode", "NEW MODE UNLOCKED!", "ModeSelection");
    ui.LevelCompleteScreen = complete;

    GameObject* fail = panel("LevelFailScreen", canvas, "LEVEL FAILED");
    GameObject* fbox = &fail->transform().child(0)->gameObject();
    // The order of this list becomes the index in failGuid: 0 for time, 1 for health, 2 for a
    // fall. The three hints share one place in the box and start hidden, so they are meant to be
    // shown one at a time.
    for (const char* hint : {"Time Up", "Low Health", "On Fall"}) {
        GameObject* g = rect(std::string("Hint ") + hint, fbox, kTop, Vec2(0, -180), Vec2(640, 80), false);
        label(g, "Text", hint, 56, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xe0284a);
        ui.failGuid.push_back(g);
    }
    button("Retry", fbox, kBottom, Vec2(-170, 80), Vec2(300, 110), 0x2ab84a, "RETRY", ctrl, "MainScript", "RestartButton", Value(false));
    button("Menu", fbox, kBottom, Vec2(170, 80), Vec2(300, 110), 0x5a6a84, "MENU", ctrl, "MainScript", "HomeButton", Value(false));
    ui.LevelFailScreen = fail;

    GameObject* pvp = panel("MultiPlayerCompScreen", canvas, "RACE RESULT", Vec2(860, 560));
    GameObject* vbox = &pvp->transform().child(0)->gameObject();
    GameObject* win = rect("Winner", vbox, kCentre, Vec2(-200, 40), Vec2(200, 200));
    // The pictures and names set here are starting contents. The controller keeps the images and
    // labels themselves, so the result of a race can be written into them.
    ms->MultiPlayerWinnerImg = image(win, 0xffffff);
    ms->MultiPlayerWinnerImg->sprite = asset<Sprite>("Sprites/Player");
    ms->MultiPlayerWinnerName = label(vbox, "WinnerName", "YOU", 44, kCentre, Vec2(-200, -100), Vec2(320, 60), TextAnchor::MiddleCenter, 0x2ae05a);
    GameObject* lose = rect("Loser", vbox, kCentre, Vec2(200, 40), Vec2(160, 160));
    ms->MultiPlayerLosserImg = image(lose, 0xb0b0b0);
    ms->MultiPlayerLosserImg->sprite = asset<Sprite>("Sprites/Avatar0");
    ms->MultiPlayerLosserName = label(vbox, "LoserName", "", 40, kCentre, Vec2(200, -100), Vec2(320, 60), TextAnchor::MiddleCenter, 0xe0284a);
    button("Next", vbox, kBottom, Vec2(0, 80), Vec2(300, 110), 0x2ab84a, "NEXT", ctrl, "MainScript", "MultplayerNextBtn");
    ui.MultiPlayerCompScreen = pvp;
    ms->PlayerSprite = asset<Sprite>("Sprites/Player");
    for (int i = 0; i < 4; ++i) ms->OpponentSprite.push_back(asset<Sprite>("Sprites/Avatar" + std::to_string(i)));

    // Each button gets its caption as its object name too, which is what panelButton searches for.
    // The buttons have no click operation yet; the calls further down add it.
    auto simple = [&](const std::string& name, const std::string& title, const std::vector<std::pair<std::string, unsigned>>& buttons) {
        GameObject* p = panel(name, canvas, title);
        GameObject* box = &p->transform().child(0)->gameObject();
        // A float, so that half of n - 1 keeps its fraction. Two buttons land at -160 and 160, a
        // single one at 0; with whole-number division the pair would sit at 0 and 320. A spacing
        // of 320 leaves 30 between buttons 290 wide.
        const float n = float(buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i)
            button(buttons[i].first, box, kBottom, Vec2((float(i) - (n - 1) / 2) * 320, 80), Vec2(290, 110), buttons[i].second, buttons[i].first);
        return p;
    };
    ui.AllLevelComplete = simple("AllLevelComplete", "ALL LEVELS DONE!", {{"MENU", 0x5a6a84}});
    ui.RateUsScreen = simple("RateUsScreen", "ENJOYING SKYRAMP?", {{"LATER", 0x5a6a84}, {"RATE", 0x2ab84a}});
    ui.WatchVideoScreen = simple("WatchVideoScreen", "MORE TIME?", {{"NO", 0x5a6a84}, {"WATCH", 0xffb21a}});
    label(&ui.WatchVideoScreen->transform().child(0)->gameObject(), "Body", "Time is up! Watch a short video\nfor 120 more seconds.", 40,
          kCentre, Vec2(0, 60), Vec2(680, 160));
    ui.ReSpawnByVideoScreen = simple("ReSpawnByVideoScreen", "CONTINUE?", {{"NO", 0x5a6a84}, {"WATCH", 0xffb21a}});
    ui.HealthVideo = simple("HealthVideo", "REFILL HEALTH?", {{"NO", 0x5a6a84}, {"WATCH", 0xffb21a}});
    ui.helpPanel = simple("HelpPanel", "HOW TO DRIVE", {{"OK", 0x2ab84a}});
    ui.StuntModeComplete = simple("StuntModeComplete", "MODE COMPLETE!", {{"MENU", 0x5a6a84}});
    ui.TryVehicle = simple("TryVehicle", "TRY A NEW RIDE?", {{"NO", 0x5a6a84}, {"TRY", 0xffb21a}});
    ui.SurpriseLevelComplete = simple("SurpriseLevelComplete", "SURPRISE CLEARED!", {{"NEXT", 0x2ab84a}});
    lcu->RateUsScreen = ui.RateUsScreen;
    // Operations without an argument use the default empty Value, so one helper serves both kinds
    // of binding.
    auto bind = [&](GameObject* p, const std::string& caption, const char* op, Value arg = Value()) {
        onClick(panelButton(p, caption), ctrl, "MainScript", op, arg);
    };
    bind(ui.AllLevelComplete, "MENU", "HomeButton", Value(false));
    bind(ui.RateUsScreen, "LATER", "RateUsClose");
    bind(ui.RateUsScreen, "RATE", "RateUsButton");
    bind(ui.StuntModeComplete, "MENU", "MoveToHomeScene");
    bind(ui.SurpriseLevelComplete, "NEXT", "SurpriseLevelHome");
    // The notice is 56 high and centred 200 above the bottom edge, so it spans 172 to 228. The
    // buttons below it end at 135, and the two do not overlap.
    auto offerNotice = [&](GameObject* p) { return noVideoNotice(&p->transform().child(0)->gameObject(), Vec2(0, 200)); };
    // More time, full health: a watched video calls the accepting operation.
    watchForReward(panelButton(ui.WatchVideoScreen, "WATCH"), ctrl, "GetMoreTime", offerNotice(ui.WatchVideoScreen));
    bind(ui.WatchVideoScreen, "NO", "WatchVideoClose");
    watchForReward(panelButton(ui.HealthVideo, "WATCH"), ctrl, "ReHealthAfterVideo", offerNotice(ui.HealthVideo));
    // The HUD's +TIME: a watched video gives the same 120 s as the offer when time runs out.
    watchForReward(ms->rewardVideoObjButton.get(), ctrl, "GetMoreTime", noVideoNotice(ui.GamePlayScreen.get(), Vec2(0, 220)));
    bind(ui.HealthVideo, "NO", "ReHealthWatchVideoClose");
    // Another go after a fall.
    {
        // Both answers go to the video component on the WATCH button, even the click on NO. The
        // controller is not the target of either.
        GameObject* watch = panelButton(ui.ReSpawnByVideoScreen, "WATCH");
        auto* rv = watch->addComponent<game::RewardedVideo>();
        rv->NoVideo = offerNotice(ui.ReSpawnByVideoScreen);
        onClick(watch, watch, "RewardedVideo", "showRewardedbyVideo");
        onClick(panelButton(ui.ReSpawnByVideoScreen, "NO"), watch, "RewardedVideo", "NoThanks");
    }
    // The vehicle trial: thirteen displays, each named by its vehicle number; the last one (a super
    // car) stands in when the draw is a vehicle the player owns.
    {
        GameObject* tbox = &ui.TryVehicle->transform().child(0)->gameObject();
        // The shelf holds the vehicle displays and nothing else, and EnableVehicle sits on it.
        // Other decoration belongs in the box, so that the shelf's children remain the choices.
        GameObject* shelf = rect("Vehicles", tbox, kCentre, Vec2(0, 20), Vec2(600, 160));
        auto* ev = shelf->addComponent<game::EnableVehicle>();
        // The object name keeps the number counted from 0 while the caption counts from 1: 0 reads
        // VEHICLE 1 and 11 reads VEHICLE 12. Number 15 takes the other branch and reads SUPER CAR.
        for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}) {
            GameObject* d = rect(std::to_string(v), shelf, kStretch, Vec2(0), Vec2(0), false);
            label(d, "Text", v < 12 ? "VEHICLE " + std::to_string(v + 1) : std::string("SUPER CAR"), 60, kStretch, Vec2(0), Vec2(0),
                  TextAnchor::MiddleCenter, 0xffd23a);
        }
        ev->ObjectivePanel = false;
        GameObject* tryButton = panelButton(ui.TryVehicle, "TRY");
        auto* rv = tryButton->addComponent<game::RewardedVideo>();
        rv->NoVideo = offerNotice(ui.TryVehicle);
        onClick(tryButton, tryButton, "RewardedVideo", "showRewardedVideo");
        bind(ui.TryVehicle, "NO", "OfferClose", Value(std::string("Next")));
    }

    GameObject* parking = rect("ParkingUI", canvas, kTop, Vec2(0, -200), Vec2(560, 50), false);
    image(parking, 0x000000, 0.6f);
    // With stretched anchors a negative size is an inset, so -8 leaves a margin of 4 on every side
    // of the frame.
    auto* parkFill = image(rect("LoadingBar", parking, kStretch, Vec2(0), Vec2(-8, -8)), 0x2ae05a);
    parkFill->type = ImageType::Filled;
    parkFill->setFillAmount(0);
    ui.ParkingUI = parking;

    // The rewarded-interstitial countdowns (after a completed level, after a failed one), over the
    // result panels; the ad manager of the run shows them.
    GameObject* countdowns = rect("RewardPanels", canvas, kStretch, Vec2(0), Vec2(0));
    // The link object is the one place that holds both countdown panels, so whoever shows them
    // needs no search by name.
    auto* link = countdowns->addComponent<game::RewardPanelsLink>();
    // The two countdowns differ in name and in the DoubleRewardPanel flag alone. The close button
    // targets the panel's own component, so each one dismisses itself and not its twin.
    auto countdown = [&](const std::string& name, bool doubleReward) {
        GameObject* p = panel(name, countdowns, "FREE REWARD", Vec2(700, 360));
        GameObject* box = &p->transform().child(0)->gameObject();
        auto* rip = p->addComponent<game::RewardedInterPanel>();
        rip->DoubleRewardPanel = doubleReward;
        rip->msg = label(box, "Message", "Ads Starting in 5 sec", 36, kCentre, Vec2(0, 10), Vec2(640, 80));
        button("Close", box, kBottom, Vec2(0, 70), Vec2(300, 100), 0x5a6a84, "NO THANKS", p, "RewardedInterPanel", "Nothanks");
        return p;
    };
    link->RewardPanel = countdown("RewardPanel", true);
    link->RewardPanelfail = countdown("RewardPanelfail", false);
}

} // namespace levelgen
