/*
 * Builds the three screens that come before a run (splash, consent and main menu) as scene
 * contents for the generator. Each scene function lays down the 3D backdrop, then a canvas, then a
 * host object with the game component that runs the screen. The panel helpers fill that
 * component's fields with the objects they create, so the running game reaches them by pointer.
 * Clicks are stored the other way round, as a target object plus component and method names in
 * text, so a renamed game method must be renamed here too. Creation order matters throughout:
 * later siblings are drawn on top, and some helpers find children by their index.
 */
#include "tools/levelgen/menu_scenes.hpp"

#include <stdexcept>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/menus/consent/user_consent.hpp"
#include "game/menus/main_menu/daily_reward_calendar.hpp"
#include "game/menus/main_menu/main_menu.hpp"
#include "game/menus/main_menu/time_based_reward.hpp"
#include "game/menus/panels/button_listner.hpp"
#include "game/menus/panels/help_panel.hpp"
#include "game/menus/panels/lock_script.hpp"
#include "game/menus/panels/menu_backdrop.hpp"
#include "game/menus/panels/rate_us_control.hpp"
#include "game/menus/splash/splash_screen.hpp"
#include "game/progress/total_cash.hpp"
#include "game/services/plugins_initialization.hpp"
#include "game/services/remote_cross_promo.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vehicle_builder.hpp"

namespace levelgen {

using namespace engine;

// ---- the 3D backdrop ---------------------------------------------------------------------------------

// A loop of `seconds` turning the object once round its vertical axis (`way` 1 or -1).
Animator* spin(GameObject* g, float seconds, float way) {
    // The animation writes the rotation of `g` itself, so a pose to keep has to go on a child, as
    // the vehicle and the camera do.
    auto* anim = g->addComponent<Animator>();
    anim->ignoreTimeScale = true;
    AnimTrack turn;
    turn.property = AnimProperty::LocalRotation;
    // Linear keys give a steady speed, and 360 degrees is the same pose as 0, so the loop has no
    // visible jump. With 14 seconds and way 1 the object stands at 180 degrees after 7 seconds.
    turn.y = AnimationCurve::linear(0, 0, seconds, 360 * way);
    AnimState state;
    state.name = "Spin";
    state.clip.name = "Spin";
    state.clip.loop = true;
    state.clip.length = seconds;
    state.clip.tracks.push_back(turn);
    anim->states.push_back(state);
    return anim;
}

// A display copy of a garage vehicle: its body and wheels only (no physics, sounds or effects).
GameObject* displayVehicle(const Catalogue& c, int number, GameObject* parent, Scene& scene) {
    const VehicleDesc* desc = nullptr;
    // The search does not stop at the first hit: if the catalogue held two vehicles with the same
    // number, the last one would be shown.
    for (const VehicleDesc& v : c.vehicles)
        if (v.kind == "vehicle" && v.number == number) desc = &v;
    // A missing number stops the build here instead of leaving the turntable empty. The scenes
    // below ask for vehicles 8, 3 and 0, so the catalogue has to keep all three.
    if (!desc) throw std::runtime_error("menu backdrop: no vehicle " + std::to_string(number) + " in the catalogue");
    GameObject* car = buildVehicle(*desc, scene);
    // Flattens the whole hierarchy into one list, parents before children. The list grows while it
    // is walked, which is why the loop uses an index and reads size() afresh: push_back may move
    // the storage and would invalidate iterators.
    std::vector<GameObject*> all = {car};
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 0; k < all[i]->transform().childCount(); ++k) all.push_back(&all[i]->transform().child(k)->gameObject());
    for (GameObject* g : all) {
        // Gathered first and destroyed afterwards, so that the component list is not changed while
        // it is being walked.
        std::vector<Component*> extra;
        for (const auto& comp : g->components()) {
            Component* cp = comp.get();
            // These three are what a static mesh needs to be placed and drawn; a component of
            // another type goes, whatever it is. A new kind of visible component on vehicles would
            // have to be added to this test to appear in the menus.
            if (dynamic_cast<Transform*>(cp) || dynamic_cast<MeshFilter*>(cp) || dynamic_cast<MeshRenderer*>(cp)) continue;
            extra.push_back(cp);
        }
        // Last added goes first, so a component that leans on one added before it is gone before
        // its support is.
        for (auto it = extra.rbegin(); it != extra.rend(); ++it) destroyImmediate(*it);
    }
    // Without this the copy would keep the tag buildVehicle gave it, and a lookup by tag could
    // take the display car for a driven one.
    car->setTag("Untagged");
    car->transform().setParent(&parent->transform(), false);
    // Set after the parenting, so the offset is measured from the turntable and the car turns on
    // the table's axis.
    car->transform().setLocalPosition(Vec3(0, 0.45f, 0));
    return car;
}

// Sky, sun, ground, a few ramps, a vehicle on a turntable and a camera circling it. The camera also
// carries the effects source the sound manager plays on.
void backdrop(const Catalogue& c, Scene& into, const std::string& sky, int vehicle, float distance, float height,
              float orbitSeconds) {
    // The look object carries only the name of the sky material's asset; the light, the ground and
    // the camera are separate objects.
    GameObject* look = GameObject::create("Backdrop", into);
    look->addComponent<game::MenuBackdrop>()->Sky = asset<Material>(sky);
    GameObject* sun = GameObject::create("Sun", into);
    sun->transform().setLocalEulerAngles(Vec3(45, -35, 0));
    sun->addComponent<Light>()->type = LightType::Directional;

    GameObject* world = GameObject::create("World", into);
    // A slab 1 thick centred at -0.5, so its upper face is at height 0 and the other heights here
    // count from the ground.
    solid("Ground", world, Vec3(0, -0.5f, 0), Vec3(0), Vec3(400, 1, 400), "Colors/3f8f4a", "box", false);
    solid("Pad", world, Vec3(0, 0.05f, 0), Vec3(0), Vec3(9, 0.3f, 9), "Colors/2a3a5a", "cylinder", false);
    solid("PadRim", world, Vec3(0, 0.02f, 0), Vec3(0), Vec3(9.8f, 0.2f, 9.8f), "Colors/ffc21a", "cylinder", false);
    // Ramps around the pad: the game's stripes, rising away from it.
    for (int i = 0; i < 6; ++i) {
        // Six ramps 60 degrees apart, starting at 20, with radii alternating between 18 and 22.
        // Ramp 1, for example, has a = 80 and r = 22, which puts it at about (21.7, 2.6, 3.8).
        const float a = float(i) * 60.0f + 20.0f;
        const float r = 18.0f + 4.0f * float(i % 2);
        const Vec3 at(std::sin(a * kDeg2Rad) * r, 1.6f + float(i % 3), std::cos(a * kDeg2Rad) * r);
        // The same angle `a` gives both the place on the circle and the yaw, so each ramp lies
        // along its own radius.
        solid("Ramp " + std::to_string(i), world, at, Vec3(-14, a, 0), Vec3(5, 0.6f, 12), "Materials/Ramp", "box", false);
        // 1.6 is half the pillar's height of 3.2, so its top ends at the ramp's centre and is
        // hidden inside the slab.
        solid("Pillar " + std::to_string(i), world, at - Vec3(0, 1.6f, 0), Vec3(0), Vec3(1, 3.2f, 1), "Colors/8a9ab0", "box", false);
    }
    GameObject* table = node("Turntable", world);
    spin(table, 14.0f, 1.0f);
    displayVehicle(c, vehicle, table, into);

    // Only the pivot turns; the camera is a child standing off to one side, so it is carried round
    // in a circle while still facing the middle. It goes against the turntable, so the two speeds
    // add up: with a 30 second orbit that is 12 + 25.7, about 38 degrees a second as seen on
    // screen.
    GameObject* pivot = node("CameraPivot", world);
    spin(pivot, orbitSeconds, -1.0f);
    GameObject* cam = node("Main Camera", pivot, Vec3(0, height, -distance));
    cam->setTag("MainCamera");
    // Tilts the camera down to aim at a point 1 unit above the pivot, about the middle of the car.
    // For the main menu, height 2.4 and distance 8.5 give atan2(1.4, 8.5), about 9.4 degrees.
    // Being derived, it follows when either value is changed.
    cam->transform().setLocalEulerAngles(Vec3(std::atan2(height - 1.0f, distance) * kRad2Deg, 0, 0));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 50;
    camera->farClipPlane = 800;
    // Must stay silent when the scene loads; it only lends its output to the effects.
    cam->addComponent<AudioSource>()->playOnAwake = false;
}

// ---- the canvas --------------------------------------------------------------------------------------

GameObject* canvasOf(Scene& into) {
    GameObject* canvas = GameObject::create("Canvas", into);
    RectTransform::of(*canvas);
    auto* cv = canvas->addComponent<Canvas>();
    // Positions and sizes in this file are in these units. On a 2400 × 1080 screen the scale is
    // 1080 / 720 = 1.5, so the canvas is 1600 units wide and 720 high; things meant for the edges
    // therefore need edge anchors, not offsets from the centre.
    cv->referenceResolution = Vec2(1280, 720);
    cv->matchWidthOrHeight = 1.0f;   // landscape: the height is kept, wide screens get room at the sides
    return canvas;
}

// Makes a plain button with an empty caption and lays its own labels over it, sizing their text
// from the button's size. Leave `target` null when the click can only be wired later with onClick.
GameObject* iconButton(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour,
                       const std::string& icon, const std::string& caption, GameObject* target, const char* component,
                       const char* method, Value arg) {
    GameObject* b = button(name, parent, a, pos, size, colour, "", target, component, method, arg);
    // Raised only after button() has received the size asked for, so the minimum of 96 affects
    // just the text sizes below. A 96 × 96 button without a caption gets an icon of int(52.8) =
    // 52.
    size = glm::max(size, Vec2(96));
    if (caption.empty()) {
        label(b, "Icon", icon, int(size.y * 0.55f))->wrap = false;
        return b;
    }
    label(b, "Icon", icon, int(size.y * 0.42f), {{0, 0.35f}, {1, 1}}, Vec2(0), Vec2(0))->wrap = false;
    // Allows about 0.8 of the font size per character and 8 units of margin on each side. "MORE
    // GAMES" on a 150 × 130 button has height limit 26 and fit 134 / 8 = 16.75, so it is set at
    // 16. The early return above keeps the divisor from being zero. size() counts bytes, so a
    // caption outside ASCII comes out smaller.
    const float fit = (size.x - 16.0f) / (0.8f * float(caption.size()));
    label(b, "Label", caption, int(std::min({size.y * 0.2f, 30.0f, fit})), {{0, 0}, {1, 0.38f}}, Vec2(0, 4), Vec2(0))->wrap = false;
    return b;
}

// The caller fills the box through boxOf() and wires whatever shows the panel. Leave out
// `closeTarget` when the panel must be left through its own buttons, or when closing needs a
// different call.
GameObject* modal(const std::string& name, GameObject* parent, const std::string& title, Vec2 size, unsigned accent,
                  GameObject* closeTarget, const char* closeComponent, const char* closeMethod, Value closeArg) {
    GameObject* p = rect(name, parent, kStretch, Vec2(0), Vec2(0), false);
    image(p, 0x000000, 0.6f, true);
    // Together with the offset of -40 below, this limits how high a box can reach. At 560 it spans
    // 120 to 680 of the 720 units, counted from the top; a taller one would push the title up
    // towards the banner.
    size.y = std::min(size.y, 560.0f);
    GameObject* box = rect("Box", p, kCentre, Vec2(0, -40), size);
    image(box, kMenuPanel, 0.97f, true);
    // Anchored to the box's top edge and as wide as the box. With a height of 80, the offset of
    // -40 brings its upper side level with the box's.
    GameObject* band = rect("Title", box, {{0, 1}, {1, 1}}, Vec2(0, -40), Vec2(0, 80));
    image(band, accent);
    label(band, "Text", title, 44)->wrap = false;
    // Created last, so it lies over the title band and is the box's last child at this point;
    // dailyReward() depends on that to find it.
    if (closeTarget)
        iconButton("CloseButton", box, kTopRight, Vec2(-14, -14), Vec2(96, 96), kStop, "\u2715", "", closeTarget, closeComponent,
                   closeMethod, closeArg);
    return p;
}

// Works for panels made by modal(), where the box is the first child. A child put in ahead of it
// would be returned instead.
GameObject* boxOf(GameObject* modalPanel) { return &modalPanel->transform().child(0)->gameObject(); }

namespace {

// A slider of the settings: the bar is the hit area, the fill and the handle slide inside it.
Slider* volumeSlider(const std::string& name, GameObject* parent, Vec2 pos, game::soundEnum type) {
    GameObject* bar = rect(name, parent, kCentre, pos, Vec2(420, 44));
    image(bar, 0x000000, 0.55f, true);
    auto* slider = bar->addComponent<Slider>();
    slider->transition = SelectableTransition::None;
    // The size is relative to the stretched parent: -12 leaves a rim of 6 units on each side of
    // the bar.
    GameObject* area = rect("FillArea", bar, kStretch, Vec2(0), Vec2(-12, -12));
    GameObject* fill = rect("Fill", area, {{0, 0}, {0.5f, 1}}, Vec2(0), Vec2(0));
    image(fill, kGold);
    // 40 narrower than the bar, so the middle of the handle stops 20 units short of each end and
    // the 56 wide handle sticks out by only 8.
    GameObject* handleArea = rect("HandleArea", bar, kStretch, Vec2(0), Vec2(-40, 0));
    GameObject* handle = rect("Handle", handleArea, {{0.5f, 0}, {0.5f, 1}}, Vec2(0), Vec2(56, 24));
    image(handle, 0xffffff, 1, true);
    slider->fillRect = fill->getComponent<RectTransform>();
    slider->handleRect = handle->getComponent<RectTransform>();
    auto* ss = bar->addComponent<game::SoundSlider>();
    ss->Slidertype = type;
    // The call goes to the SoundSlider on this same bar. `Slidertype` tells the music and the
    // effects slider apart, as both use the same method.
    slider->onValueChanged.calls.push_back(PersistentCall{bar, "SoundSlider", "ControlVolume", Value()});
    return slider;
}

// Turns any engine pointer into Object* first, so that Value is always built from that one type.
Value obj(Object* o) { return Value(o); }

// ---- the main menu's panels ----------------------------------------------------------------------

void settingsPanel(game::MainMenu& mm, GameObject* canvas, GameObject* script) {
    // The close button and the back route share MainMenu's `Cencle`, so this panel needs no
    // closing code of its own.
    GameObject* p = modal("SettingsPanal", canvas, "SETTINGS", Vec2(900, 560), kBlue, script, "MainMenu", "Cencle");
    GameObject* box = boxOf(p);
    label(box, "MusicIcon", "\u266B", 56, kCentre, Vec2(-330, 150), Vec2(80, 70), TextAnchor::MiddleCenter, kGold);
    label(box, "MusicLabel", "MUSIC", 34, kCentre, Vec2(-210, 150), Vec2(160, 60), TextAnchor::MiddleLeft);
    volumeSlider("MusicSlider", box, Vec2(160, 150), game::soundEnum::Music);
    label(box, "SoundIcon", "\u266A", 56, kCentre, Vec2(-330, 65), Vec2(80, 70), TextAnchor::MiddleCenter, kGold);
    label(box, "SoundLabel", "SOUND", 34, kCentre, Vec2(-210, 65), Vec2(160, 60), TextAnchor::MiddleLeft);
    volumeSlider("SoundSlider", box, Vec2(160, 65), game::soundEnum::Audio);
    label(box, "ControlsLabel", "CONTROLS", 34, kCentre, Vec2(0, -15), Vec2(400, 50));
    struct Scheme { const char* name; const char* icon; const char* caption; };
    // The position in this table is the number passed to CarControl and also the index in
    // `VehicleInput`: Touch 0, Wheel 1, Tilt 2. Reordering the rows changes which scheme a button
    // selects.
    const Scheme schemes[] = {{"Touch", "\u261D", "BUTTONS"}, {"Wheel", "\u2638", "WHEEL"}, {"Tilt", "\u21BB", "TILT"}};
    for (int i = 0; i < 3; ++i) {
        GameObject* b = iconButton(std::string("Control") + schemes[i].name, box, kCentre, Vec2(-230 + 230 * i, -110),
                                   Vec2(200, 120), kBlue, schemes[i].icon, schemes[i].caption, script, "MainMenu", "CarControl", Value(i));
        auto* btn = b->getComponent<Button>();
        btn->disabledColor = rgb(kGold);   // the scheme in use: lit, and it cannot be pressed again
        mm.VehicleInput.push_back(btn);
    }
    GameObject* privacy = button("PrivacyButton", box, kBottom, Vec2(0, 50), Vec2(340, 76), kGrey, "PRIVACY POLICY", script,
                                 "MainMenu", "PrivacyPolicy");
    privacy->addComponent<game::ButtonListner>();
    mm.SettingsPanal = p;
}

// Has no corner button: the two buttons at the bottom are the ways out, and KEEP PLAYING does what
// a close button would, through `Cencle`.
void exitPanel(game::MainMenu& mm, GameObject* canvas, GameObject* script) {
    GameObject* p = modal("ExitPanal", canvas, "LEAVE THE GAME?", Vec2(820, 560), kStop);
    GameObject* box = boxOf(p);
    label(box, "Question", "YOUR PROGRESS IS SAVED.\nCOME BACK SOON FOR YOUR GIFT!", 30, kCentre, Vec2(0, 130), Vec2(760, 110));
    // Where a native ad would go; the game promotes its own tracks there.
    GameObject* ad = rect("NativeAd", box, kCentre, Vec2(0, -20), Vec2(700, 150), false);
    image(ad, 0x1a3a6a);
    label(ad, "Tag", "AD", 22, kTopLeft, Vec2(34, -20), Vec2(60, 30), TextAnchor::MiddleCenter, kGold);
    label(ad, "Text", "NEW STUNT TRACKS ARE WAITING IN THE JUNGLE!", 30, kStretch, Vec2(0), Vec2(-40, -20));
    // The block starts hidden, and the menu script gets it through this field. The space for it is
    // left free in the layout either way.
    mm.nativeBannerAd = ad;
    button("NoButton", box, kBottom, Vec2(-170, 80), Vec2(280, 100), kGo, "KEEP PLAYING", script, "MainMenu", "Cencle");
    button("YesButton", box, kBottom, Vec2(170, 80), Vec2(280, 100), kStop, "QUIT", script, "MainMenu", "QuitGameButton");
    mm.ExitPanal = p;
}

// Five pages: the controls, nitro, coins, checkpoints and the modes.
void helpPanel(GameObject* canvas, GameObject* script, GameObject* helpButton) {
    // Made without a close target because closing takes two calls, which are wired at the end of
    // this function.
    GameObject* p = modal("HelpPanel", canvas, "HOW TO PLAY", Vec2(920, 560), kBlue);
    GameObject* box = boxOf(p);
    auto* help = p->addComponent<game::HelpPanel>();
    struct Page { const char* icon; const char* title; const char* text; };
    const Page pages[] = {
        {"\u261D", "DRIVE", "HOLD GO TO SPEED UP AND BRAKE TO SLOW DOWN.\nSTEER WITH THE ARROWS, THE WHEEL OR BY TILTING,\nAS CHOSEN IN SETTINGS."},
        {"\u26A1", "NITRO", "THE BLUE GAUGE FILLS AS YOU DRIVE.\nHOLD NOS FOR A BURST OF SPEED\nBEFORE THE BIG JUMPS."},
        {"$", "COINS", "COINS ON THE TRACK AND FINISHED LEVELS PAY CASH.\nSPEND IT IN THE GARAGE ON NEW VEHICLES\nAND UPGRADES."},
        {"\u2691", "CHECKPOINTS", "FALL OFF AND YOU START AGAIN\nFROM THE LAST CHECKPOINT YOU PASSED.\nBEAT THE CLOCK TO THE FINISH LINE."},
        {"\u2605", "MODES", "RAMPS, DRAGON, JUNGLE, STUNT AND SCI-FI TRACKS,\nA RACE, FREE ROAM AND THE DERBY:\nFINISH LEVELS TO OPEN MORE."},
    };
    int i = 0;
    for (const Page& pg : pages) {
        // Only page 0 starts visible. The pages lie on top of each other, each 700 × 360 in the
        // 920 × 560 box, which leaves the sides for the arrows.
        GameObject* page = rect("Page" + std::to_string(i), box, kStretch, Vec2(0, -30), Vec2(-220, -200), i == 0);
        label(page, "Icon", pg.icon, 90, {{0, 0.62f}, {1, 1}}, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold)->wrap = false;
        label(page, "Heading", pg.title, 44, {{0, 0.45f}, {1, 0.65f}}, Vec2(0), Vec2(0))->wrap = false;
        label(page, "Text", pg.text, 28, {{0, 0}, {1, 0.45f}}, Vec2(0), Vec2(0));
        // The total is written out as text, so it has to be changed along with the number of
        // entries in `pages`.
        label(page, "PageNumber", std::to_string(i + 1) + " / 5", 24, kBottom, Vec2(0, -30), Vec2(200, 40), TextAnchor::MiddleCenter, 0x9ab0d0);
        // Filled in page order, so the index in `panels` matches the number in the page's name.
        help->panels.push_back(page);
        ++i;
    }
    iconButton("LeftButton", box, {{0, 0.5f}, {0, 0.5f}}, Vec2(70, -20), Vec2(100, 120), kGold, "\u25C0", "", p, "HelpPanel", "Left");
    iconButton("RightButton", box, {{1, 0.5f}, {1, 0.5f}}, Vec2(-70, -20), Vec2(100, 120), kGold, "\u25B6", "", p, "HelpPanel", "Right");
    GameObject* close = iconButton("CloseButton", box, kTopRight, Vec2(-14, -14), Vec2(96, 96), kStop, "\u2715", "", p, "HelpPanel", "Close");
    // A second call on the same click: the help panel handles its own closing first, then the menu
    // script is told.
    onClick(close, script, "MainMenu", "Cencle");
    // With no component named, the call is made on the panel object itself. The help button
    // already calls MainMenu's HelpButton, so one press does both.
    onClick(helpButton, p, nullptr, "setActive", Value(true));
}

// Shows the question and the stars; the thank-you note is a hidden sibling, so the script can swap
// one group for the other. The panel opens and closes by plain setActive calls, without the menu
// script.
void ratePanel(GameObject* canvas, GameObject* rateButton) {
    GameObject* p = modal("RatePanel", canvas, "RATE SKYRAMP", Vec2(820, 520), kGold);
    GameObject* box = boxOf(p);
    auto* rate = p->addComponent<game::RateUsControl>();
    GameObject* stars = rect("Stars", box, kCentre, Vec2(0, 60), Vec2(700, 140));
    label(stars, "Question", "HOW DO YOU LIKE THE GAME?", 30, kTop, Vec2(0, 10), Vec2(700, 50));
    for (int i = 0; i < 5; ++i) {
        // Passes the rating, 1 to 5, while the star's index in `Stars` is 0 to 4. The centres run
        // from -260 to 260 in steps of 130, which leaves 20 between neighbours.
        GameObject* s = button("Star" + std::to_string(i + 1), stars, kCentre, Vec2(-260 + 130 * i, -30), Vec2(110, 110), kMenuPanel,
                               "", p, "RateUsControl", "OnStarsClick", Value(i + 1));
        // Both looks of a star are built in the same place. The filled one starts hidden, so the
        // row opens as five outlines.
        GameObject* filled = rect("Filled", s, kStretch, Vec2(0), Vec2(0), false);
        label(filled, "Star", "\u2605", 96, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold)->wrap = false;
        label(s, "Outline", "\u2606", 96, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold)->wrap = false;
        rate->Stars.push_back(s);
    }
    // The group holds the question as well as the stars, so hiding it clears the room the
    // thank-you text uses.
    rate->StarsObj = stars;
    rate->RateusB = button("RateButton", box, kBottom, Vec2(0, 80), Vec2(300, 100), kGo, "RATE", p, "RateUsControl", "RateUs");
    rate->RateusB->addComponent<game::ButtonListner>();
    GameObject* thanks = rect("ThankYou", box, kCentre, Vec2(0, 0), Vec2(700, 200), false);
    label(thanks, "Text", "THANK YOU!", 64, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold);
    rate->ThankYouNote = thanks;
    iconButton("CloseButton", box, kTopRight, Vec2(-14, -14), Vec2(96, 96), kStop, "\u2715", "", p, nullptr, "setActive", Value(false));
    // The menu creates the rate button without a click target, so this is the call that makes it
    // work.
    onClick(rateButton, p, nullptr, "setActive", Value(true));
}

// The timed coin gift: its button on the menu and its panel.
void timedReward(GameObject* canvas, GameObject* menuPanel, Scene& into) {
    // A root object of its own rather than a part of the panel: the panel starts hidden, and the
    // component that counts the time should not be switched off with it.
    GameObject* host = GameObject::create("TimedReward", into);
    auto* tbr = host->addComponent<game::TimeBasedReward>();
    tbr->Rewards = {500, 250, 500, 1000};
    GameObject* gift = iconButton("GiftButton", menuPanel, {{0, 0.5f}, {0, 0.5f}}, Vec2(90, 60), Vec2(140, 130), 0xe07a1a, "$",
                                  "FREE COINS", host, "TimeBasedReward", "EnableRewardPanel");
    tbr->GiftButton = gift;

    GameObject* p = modal("RewardPanel", canvas, "FREE COINS", Vec2(680, 560), 0xe07a1a, host, "TimeBasedReward", "HideRewardPanel");
    GameObject* box = boxOf(p);
    GameObject* cash = rect("Cash", box, kTopLeft, Vec2(130, -130), Vec2(220, 60));
    image(cash, 0x000000, 0.5f);
    tbr->CoinsText = label(cash, "CoinsText", "0", 36, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold);
    // This picture and the stopwatch below have the same place and size and both start hidden; the
    // script holds them separately so that it can show the one that fits.
    GameObject* ready = rect("RewardImg", box, kCentre, Vec2(0, 70), Vec2(200, 140), false);
    label(ready, "Icon", "$", 120, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold);
    tbr->RewardImg = ready;
    GameObject* watch = rect("Stopwatch", box, kCentre, Vec2(0, 70), Vec2(200, 140), false);
    label(watch, "Icon", "\u25F7", 120, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0x9ad0ff);
    tbr->Stopwatch = watch;
    tbr->TimerText = label(box, "TimerText", "GET REWARD", 48, kCentre, Vec2(0, -30), Vec2(600, 70), TextAnchor::MiddleCenter, kGold);
    tbr->DescriptionText = label(box, "DescriptionText", "", 24, kCentre, Vec2(0, -100), Vec2(620, 70));
    tbr->ClaimRewardButton = button("ClaimButton", box, kBottom, Vec2(0, 70), Vec2(320, 100), kGo, "CLAIM", host, "TimeBasedReward",
                                    "BtnClaimReward");
    // Sits exactly where the claim button is, so only one of the two may be visible at a time;
    // that is why it is switched off below.
    tbr->RewardVideoButton = iconButton("VideoButton", box, kBottom, Vec2(0, 70), Vec2(360, 100), kBlue, "\u25B6", "CLAIM NOW", host,
                                        "TimeBasedReward", "BtnClaimRewardNow");
    tbr->RewardVideoButton->setActive(false);
    tbr->RewardPanel = p;
}

// The daily reward: the fifteen days, the gift box and its opening.
void dailyReward(game::MainMenu& mm, GameObject* canvas, GameObject* script, GameObject* bonus) {
    auto* cal = script->addComponent<game::DailyRewardCalendar>();
    // One amount for each day but the last, so there must be at least kDays - 1 of them. Day d
    // reads Amounts[d - 1], and the last day shows "ALL CARS" instead of an amount.
    cal->Amounts = {100, 150, 200, 250, 300, 400, 500, 600, 700, 800, 1000, 1200, 1500, 2000};
    GameObject* layer = rect("DailyReward", canvas, kStretch, Vec2(0), Vec2(0));
    GameObject* dialog = modal("Dialog", layer, "DAILY REWARD", Vec2(940, 560), kGold, script, "MainMenu", "closeDailyRewardPopUp");
    GameObject* box = boxOf(dialog);
    // The close button names the dialog it closes.
    GameObject* close = &box->transform().child(box->transform().childCount() - 1)->gameObject();
    // The dialog did not exist yet when modal() took the arguments for its close button, so the
    // argument is filled in now. The button is found as the box's last child, which holds only
    // until something else is added to the box; keep these lines ahead of the rest.
    close->getComponent<Button>()->onClick.calls.back().arg = obj(dialog);
    mm.dailyRewardCloseBtn = close;
    mm.dailyRewardDialog = dialog;
    cal->RewardDialog = dialog;
    cal->ButtonSound = sound(dialog, "ButtonSound", "Audio/click");

    GameObject* grid = rect("Days", box, kTopLeft, Vec2(330, -290), Vec2(600, 340));
    for (int d = 1; d <= game::DailyRewardCalendar::kDays; ++d) {
        // Five tiles to a row. Day 7 gives column 1 and row 1, so it is centred at (180, -167)
        // from the grid's top left corner.
        const int col = (d - 1) % 5, row = (d - 1) / 5;
        GameObject* tile = rect("Day" + std::to_string(d), grid, kTopLeft, Vec2(60 + 120 * col, -55 - 112 * row), Vec2(110, 105));
        image(tile, d == game::DailyRewardCalendar::kDays ? 0x6a2a8a : 0x1e3a64);
        label(tile, "Day", "DAY " + std::to_string(d), 20, kTop, Vec2(0, -16), Vec2(110, 28))->wrap = false;
        const std::string prize = d == game::DailyRewardCalendar::kDays ? "ALL CARS" : std::to_string(cal->Amounts[size_t(d - 1)]) + "$";
        // Up to five characters fit at size 26, such as "1000$"; "ALL CARS" has eight and drops to
        // 20.
        label(tile, "Prize", prize, prize.size() > 5 ? 20 : 26, kCentre, Vec2(0, -12), Vec2(106, 40), TextAnchor::MiddleCenter, kGold)->wrap = false;
        // The two overlays come after the texts so that they tint the whole tile. Both start
        // hidden, leaving the script to mark the current day and the ones already taken.
        GameObject* today = rect("Today", tile, kStretch, Vec2(0), Vec2(0), false);
        image(today, kGold, 0.35f);
        GameObject* claimed = rect("Claimed", tile, kStretch, Vec2(0), Vec2(0), false);
        image(claimed, 0x000000, 0.55f);
        label(claimed, "Tick", "\u2714", 60, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGo)->wrap = false;
        cal->Days.push_back(tile);
    }

    // The gift box: a button; its animator opens it on "openBoxNow" and calls the lock's events.
    GameObject* giftBox = button("GiftBox", box, {{1, 0.5f}, {1, 0.5f}}, Vec2(-160, 10), Vec2(220, 220), 0xe0284a, "", script,
                                 "MainMenu", "tapToOpenTheBox");
    cal->GiftBox = giftBox->getComponent<Button>();
    // Taking 180 from the box's 220 leaves a band 40 units wide; the horizontal one below is made
    // the same way.
    GameObject* ribbonV = rect("RibbonV", giftBox, kStretch, Vec2(0), Vec2(-180, 0));
    image(ribbonV, kGold);
    GameObject* ribbonH = rect("RibbonH", giftBox, kStretch, Vec2(0, 20), Vec2(0, -180));
    image(ribbonH, kGold);
    // The opening animation finds this object by its name, "Lid", and assumes this position as its
    // starting point.
    GameObject* lid = rect("Lid", giftBox, kTop, Vec2(0, 10), Vec2(250, 60));
    image(lid, 0xff4a5a);
    // Sits on the same object as the animator, where the clip's events look for their functions.
    auto* lock = giftBox->addComponent<game::lockScript>();
    Text* tap = label(box, "TapToOpen", "TAP TO OPEN!", 30, {{1, 0.5f}, {1, 0.5f}}, Vec2(-160, -140), Vec2(280, 50),
                      TextAnchor::MiddleCenter, kGold);
    lock->tapToOpenText = &tap->gameObject();
    Text* reward = label(box, "RewardText", "", 40, {{1, 0.5f}, {1, 0.5f}}, Vec2(-160, -140), Vec2(300, 56), TextAnchor::MiddleCenter, kGold);
    // Shares its place with "TAP TO OPEN!", so it has to stay hidden until that text is gone.
    reward->gameObject().setActive(false);
    lock->rewardText = &reward->gameObject();
    cal->RewardText = reward;
    GameObject* fx = node("Coins", giftBox);
    lock->coinsParticles = particles(fx, 0xffc61a, 0);
    lock->coinsParticles->burstCount = 80;
    lock->rewardSound = sound(giftBox, "RewardSound", "Audio/reward");
    lock->closeBtn = close;
    cal->StatusText = label(box, "Status", "", 28, kBottom, Vec2(-150, 40), Vec2(600, 50), TextAnchor::MiddleCenter, 0x9ad0ff);

    auto* anim = giftBox->addComponent<Animator>();
    // Unlike the backdrop's spin, the box follows the game's time scale and stands still when time
    // is stopped.
    anim->ignoreTimeScale = false;
    {
        AnimState idle;
        idle.name = "Idle";
        idle.clip.name = "Idle";
        idle.clip.loop = true;
        AnimTrack wobble;
        wobble.property = AnimProperty::LocalRotation;
        // Swings 6 degrees to each side within 0.45 seconds. The last key repeats 0 at 1.6, which
        // holds the box still for 1.15 seconds before the loop starts again.
        wobble.z.keys = {{0, 0}, {0.15f, 6}, {0.3f, -6}, {0.45f, 0}, {1.6f, 0}};
        idle.clip.tracks.push_back(wobble);
        AnimTransition open;
        open.to = "Open";
        open.trigger = "openBoxNow";
        idle.transitions.push_back(open);
        anim->states.push_back(idle);

        AnimState opening;
        opening.name = "Open";
        opening.clip.name = "Open";
        AnimTrack lidUp;
        lidUp.path = "Lid";
        lidUp.property = AnimProperty::LocalPosition;
        lidUp.x = AnimationCurve::linear(0, 0, 0.5f, 0);
        // 120 is where the lid rests: its anchor is the top of the 220 high box, 110 above the
        // centre, plus its offset of 10. Changing the box's height or the lid's offset means
        // changing this too, or the lid jumps when the clip starts. The x track holds it on the
        // centre line.
        lidUp.y = AnimationCurve::easeInOut(0, 120, 0.5f, 220);
        opening.clip.tracks.push_back(lidUp);
        AnimTrack pop;
        pop.property = AnimProperty::LocalScale;
        // The same keys on all three axes, so the box swells to 1.2 and back without being
        // distorted. Its children, the lid and ribbons, scale with it.
        pop.x.keys = pop.y.keys = pop.z.keys = {{0, 1}, {0.2f, 1.2f}, {0.5f, 1}};
        opening.clip.tracks.push_back(pop);
        auto event = [](float time, const char* function) {
            AnimEvent e;
            e.time = time;
            e.function = function;
            return e;
        };
        // The order is part of the effect: the coins fly at 0.5, when the lid is fully up and the
        // swelling is over, and the flag set at 0 is cleared last, at 0.6.
        opening.clip.events = {event(0, "enableFlag"), event(0.4f, "myFun"), event(0.5f, "spreadParticles"),
                               event(0.6f, "disableFlag")};
        // The tracks end at 0.5 but the last event is at 0.6, so the length is given explicitly to
        // make the clip reach it. No transition leaves this state, so the box stays open.
        opening.clip.length = 0.6f;
        anim->states.push_back(opening);
    }
    mm.boxAnim = anim;

    // The gift on the menu that opens the dialog again.
    onClick(bonus, script, "MainMenu", "rewardBtnFun", obj(dialog));
    mm.bonusBox = bonus;
}

// COLLECT is the only way out, as the modal gets no close target. The 1000$ in the text is only a
// caption: no amount is passed to InitialCash, so the two have to be kept in step by hand.
void firstLaunchPopup(game::MainMenu& mm, GameObject* canvas, GameObject* script) {
    GameObject* p = modal("FirstLaunch", canvas, "WELCOME!", Vec2(680, 520), kGold);
    GameObject* box = boxOf(p);
    label(box, "Icon", "$", 130, kCentre, Vec2(0, 80), Vec2(300, 150), TextAnchor::MiddleCenter, kGold);
    label(box, "Text", "HERE IS 1000$ TO START\nYOUR GARAGE", 32, kCentre, Vec2(0, -40), Vec2(620, 90));
    GameObject* collect = button("CollectButton", box, kBottom, Vec2(0, 80), Vec2(340, 110), kGo, "COLLECT", script, "MainMenu", "InitialCash");
    // Comes after InitialCash on the same click, so the cash is asked for before the popup is
    // closed. The popup itself is the argument, telling the script what to close.
    onClick(collect, script, "MainMenu", "closeDailyRewardPopUp1", obj(p));
    mm.afterRewardPopup = p;
}

} // namespace

// ---- the scenes ----------------------------------------------------------------------------------------

void buildSplashScene(const Catalogue& c, Scene& into) {
    backdrop(c, into, "Skies/4", 8, 14.0f, 5.0f, 20.0f);
    GameObject* canvas = canvasOf(into);
    label(canvas, "Title", "SKYRAMP", 150, kCentre, Vec2(0, 150), Vec2(1000, 190), TextAnchor::MiddleCenter, kGold)->outlineWidth = 6;
    label(canvas, "Subtitle", "STUNT  RAMPS  \u2605  CRAZY  JUMPS", 36, kCentre, Vec2(0, 40), Vec2(900, 60))->wrap = false;
    GameObject* frame = rect("BarFrame", canvas, kBottom, Vec2(0, 110), Vec2(760, 40));
    image(frame, 0x000000, 0.65f);
    GameObject* fill = rect("FillBar", frame, kStretch, Vec2(0), Vec2(-8, -8));
    auto* im = image(fill, kGold);
    // As a filled image the bar is cut off by its fill amount instead of being resized. It starts
    // at 0, and SplashScreen receives the image itself so that it can raise the amount.
    im->type = ImageType::Filled;
    im->fillMethod = FillMethod::Horizontal;
    im->setFillAmount(0);
    label(canvas, "Loading", "LOADING...", 30, kBottom, Vec2(0, 160), Vec2(400, 50))->wrap = false;
    GameObject* host = GameObject::create("Splash", into);
    host->addComponent<game::SplashScreen>()->FillBar = im;
    GameObject::create("PluginsInitialization", into)->addComponent<game::PluginsInitialization>();
}

// The panel starts hidden over the waiting text, so a player who need not be asked sees only the
// backdrop and that line. Showing it is left to UserConsent, through `Panel`.
void buildUserConsentScene(const Catalogue& c, Scene& into) {
    backdrop(c, into, "Skies/0", 3, 9.0f, 2.6f, 26.0f);
    GameObject* canvas = canvasOf(into);
    GameObject* script = GameObject::create("Script", into);
    auto* uc = script->addComponent<game::UserConsent>();
    label(canvas, "Title", "SKYRAMP", 80, kTop, Vec2(0, -70), Vec2(700, 110), TextAnchor::MiddleCenter, kGold)->wrap = false;
    label(canvas, "Wait", "GETTING THE TRACKS READY...", 30, kBottom, Vec2(0, 60), Vec2(800, 50))->wrap = false;

    GameObject* p = rect("Panel", canvas, kStretch, Vec2(0), Vec2(0), false);
    image(p, 0x000000, 0.55f, true);
    // Built by hand rather than with modal(), in the same style but set higher: 540 units centred
    // 20 below the middle span 110 to 650 from the top. There is no close button, so the question
    // is answered with one of the two buttons below.
    GameObject* box = rect("Box", p, kCentre, Vec2(0, -20), Vec2(900, 540));
    image(box, kMenuPanel, 0.97f, true);
    GameObject* band = rect("Title", box, {{0, 1}, {1, 1}}, Vec2(0, -40), Vec2(0, 80));
    image(band, kBlue);
    label(band, "Text", "BEFORE YOU PLAY", 44)->wrap = false;
    label(box, "Text",
          "SKYRAMP IS FREE BECAUSE IT SHOWS ADS.\n"
          "WITH YOUR AGREEMENT, OUR AD PARTNERS MAY USE DATA FROM THIS DEVICE\n"
          "TO SHOW ADS THAT SUIT YOU. WITHOUT IT YOU PLAY WITH NO ADS AT ALL\n"
          "AND WE ASK AGAIN NEXT TIME.",
          26, kCentre, Vec2(0, 60), Vec2(840, 200));
    button("PolicyButton", box, kCentre, Vec2(0, -80), Vec2(360, 70), kGrey, "PRIVACY POLICY", script, "UserConsent", "PrivacyPolicy")
        ->addComponent<game::ButtonListner>();
    button("NoButton", box, kBottom, Vec2(-190, 75), Vec2(320, 100), kGrey, "NO, THANKS", script, "UserConsent", "No");
    button("OkButton", box, kBottom, Vec2(190, 75), Vec2(320, 100), kGo, "I AGREE", script, "UserConsent", "Ok");
    uc->Panel = p;
    uc->Policy = 0;
}

// The menu's objects come first because the panels attach to them: the gift, help and rate buttons
// have to exist before the helpers at the end can wire their clicks.
void buildMainMenuScene(const Catalogue& c, Scene& into) {
    backdrop(c, into, "Skies/2", 0, 8.5f, 2.4f, 30.0f);
    GameObject* canvas = canvasOf(into);
    GameObject* script = GameObject::create("Script", into);
    auto* mm = script->addComponent<game::MainMenu>();
    // Pairs of a title and a message.
    mm->notificationString = {{"YOUR DAILY GIFT IS READY!", "COME BACK AND OPEN TODAY'S BOX."},
                              {"THE RAMPS MISS YOU!", "A NEW DAILY REWARD IS WAITING IN SKYRAMP."},
                              {"FREE CASH INSIDE!", "TODAY'S GIFT BOX IS FULL OF COINS."},
                              {"READY FOR MORE JUMPS?", "CLAIM YOUR DAILY REWARD AND HIT THE TRACKS."}};

    // ---- the menu ----
    GameObject* menu = rect("MainMenuPanal", canvas, kStretch, Vec2(0), Vec2(0));
    mm->MainMenuPanal = menu;
    // The top banner takes the first 90 pixels of the screen: the top row sits below it.
    label(menu, "Title", "SKYRAMP", 76, kTop, Vec2(0, -160), Vec2(520, 100), TextAnchor::MiddleCenter, kGold)->outlineWidth = 5;
    iconButton("ExitButton", menu, kTopLeft, Vec2(70, -160), Vec2(96, 96), kStop, "\u2715", "", script, "MainMenu", "ExitButton");
    GameObject* cash = rect("Cash", menu, kTopRight, Vec2(-125, -150), Vec2(200, 70));
    image(cash, 0x000000, 0.55f);
    Text* cashText = label(cash, "CashText", "0$", 36, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold);
    cash->addComponent<game::totalCash>()->CashText = cashText;
    GameObject* promo = iconButton("CrossPromo", menu, {{1, 0.5f}, {1, 0.5f}}, Vec2(-90, 60), Vec2(140, 130), 0x8a3aff, "\u2605",
                                   "NEW GAME");
    // The button is its own click target, so the call can be added only once iconButton() has
    // returned it. The component is given by name and is added on the next line.
    onClick(promo, promo, "RemoteCrossPromo", "OpenGame");
    promo->addComponent<game::RemoteCrossPromo>();
    promo->addComponent<game::ButtonListner>();

    // The bottom row, popped in one after another.
    GameObject* row = rect("BottomRow", menu, kBottom, Vec2(0, 112), Vec2(900, 180));
    struct Entry { const char* name; const char* icon; const char* caption; const char* method; unsigned colour; float x; Vec2 size; };
    // The centres mirror each other about PLAY. With these widths the gaps are 10 and 15 units,
    // and the row spans -445 to 445 within its 900, so a wider button means moving its neighbours.
    const Entry entries[] = {
        {"SettingsButton", "\u2699", "SETTINGS", "SettingsButton", kBlue, -370, Vec2(150, 130)},
        {"HelpButton", "?", "HELP", "HelpButton", kBlue, -210, Vec2(150, 130)},
        {"StartButton", "\u25B6", "PLAY", "PlayButton", kGo, 0, Vec2(240, 150)},
        {"RateButton", "\u2605", "RATE", nullptr, kBlue, 210, Vec2(150, 130)},
        {"MoreButton", "\u2630", "MORE GAMES", "MoreappButton", kBlue, 370, Vec2(150, 130)},
    };
    GameObject* helpButton = nullptr;
    GameObject* rateButton = nullptr;
    for (const Entry& e : entries) {
        // An entry without a method gets no target and no component, so its click is left empty
        // here; RATE is wired later by ratePanel().
        GameObject* b = iconButton(e.name, row, kCentre, Vec2(e.x, 0), e.size, e.colour, e.icon, e.caption, e.method ? script : nullptr,
                                   e.method ? "MainMenu" : nullptr, e.method);
        b->transform().setLocalScale(Vec3(0, 0, 1));   // popped in when the menu shows
        // Kept in table order, which is left to right on the screen.
        mm->bottomButtons.push_back(b);
        // Compared as std::string, because == on two char pointers would compare addresses. If an
        // entry is renamed, the name here must follow, or a null button is handed to the panel
        // helpers below.
        if (std::string(e.name) == "HelpButton") helpButton = b;
        if (std::string(e.name) == "RateButton") rateButton = b;
        if (std::string(e.name) == "MoreButton") b->addComponent<game::ButtonListner>();
    }

    // ---- gifts, then the panels over them (later siblings are on top) ----
    // The timed gift's panel lies over the daily dialog: the medium rectangle it brings belongs to
    // the panel on top.
    GameObject* bonus = iconButton("BonusBox", canvas, {{0, 0.5f}, {0, 0.5f}}, Vec2(90, -100), Vec2(140, 130), 0xe0284a, "\u2764",
                                   "DAILY GIFT");
    // The gift button is a child of the canvas, not of the menu panel, so hiding the menu does not
    // hide it. Being created before the panels, it is covered by any that opens.
    dailyReward(*mm, canvas, script, bonus);
    timedReward(canvas, menu, into);
    firstLaunchPopup(*mm, canvas, script);
    settingsPanel(*mm, canvas, script);
    helpPanel(canvas, script, helpButton);
    ratePanel(canvas, rateButton);
    // Created last, so the question about leaving lies over every other panel.
    exitPanel(*mm, canvas, script);
}

} // namespace levelgen
