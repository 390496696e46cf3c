/*
 * Builds the mode selection scene as objects: a row of mode tiles, the panels that open over it,
 * the choice of driver and the super cars' introduction. One "Script" object carries the
 * ModeSelection and SuperModeBool components. Every button here names a component and method on it
 * as its click target, and the helpers store the objects they make in the fields and lists of
 * those two. Most of those lists are indexed by mode number or by a fixed slot, so the order in
 * which they are filled matters. Tiles come before the panels and texts that look up their
 * children by name, and later siblings on the canvas lie over earlier ones.
 */
#include "tools/levelgen/mode_selection_scene.hpp"

#include <stdexcept>

#include "engine/anim/animator.hpp"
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
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/menus/mode_selection/change_mode_selection.hpp"
#include "game/menus/mode_selection/mode_selection.hpp"
#include "game/menus/mode_selection/super_mode_bool.hpp"
#include "game/modes/secret_timer.hpp"
#include "tools/levelgen/menu_scenes.hpp"
#include "tools/levelgen/vehicle_builder.hpp"

namespace levelgen {

using namespace engine;

namespace {

// The tiles: their names (the tile of mode 0 is "Mega Ramp"), accents and what they promise.
struct TileLook {
    const char* name;
    // Its length sets the type size of the name on the tile, see modeTile.
    const char* caption;
    // Goes on the corner ribbon.
    const char* tag;
    unsigned accent;
};
// Indexed by mode number, the same number that picks the "Mode0" to "Mode4" pictures and the lock
// field in modeTile. A larger kTrackModes would still compile, but the extra entries would hold
// null names.
constexpr TileLook kTiles[game::Mode::kTrackModes] = {
    {"Mega Ramp", "MEGA RAMP", "CLASSIC", 0xff7a1a}, {"Dragon", "DRAGON", "FIRE", 0xe0284a}, {"Jungle", "JUNGLE", "WILD", 0x2ab84a},
    {"Stunt", "STUNT", "SECRET", 0xffc21a},          {"Sci-Fi", "SCI-FI", "SPACE", 0x8a3aff},
};

constexpr Vec2 kTileSize(150, 260);   // at rest; popped to 1.15 times this
// Centre to centre: resting tiles are 36 apart, and a popped one (172.5 wide) still keeps 24.75 to
// a resting neighbour.
constexpr float kTilePitch = 186;
// Width over height of the mode pictures; the boxes made for them below keep this ratio or come
// close to it.
constexpr Vec2 kPictureAspect(1.6f, 1.0f);

// The name may include a folder, as in "Mode3/Gray" for the grey picture of mode 3.
std::shared_ptr<Sprite> picture(const std::string& name) { return asset<Sprite>("Sprites/Pictures/" + name); }

// Returns the image and not its object, so that a caller can keep it and swap its sprite later.
Image* pictureImage(GameObject* parent, const std::string& name, const std::string& sprite, const Anchor& a, Vec2 pos, Vec2 size) {
    GameObject* g = rect(name, parent, a, pos, size);
    Image* im = image(g, 0xffffff);
    im->sprite = picture(sprite);
    return im;
}

// A wide button with a picture on its left and a caption (one or two lines) beside it.
GameObject* pictureButton(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour,
                          const std::string& sprite, const std::string& caption, GameObject* target, const char* method) {
    // The button's own caption stays empty because the label is added below, beside the picture.
    // The component is fixed, so `target` must carry a ModeSelection.
    GameObject* b = button(name, parent, a, pos, size, colour, "", target, "ModeSelection", method);
    const float ph = 60, pw = ph * kPictureAspect.x;
    GameObject* frame = rect("Frame", b, {{0, 0.5f}, {0, 0.5f}}, Vec2(10 + pw / 2, 0), Vec2(pw + 6, ph + 6));
    image(frame, 0x000000, 0.45f);
    pictureImage(frame, "Picture", sprite, kStretch, Vec2(0), Vec2(-6, -6));
    size_t longest = 0;
    // Measures the longest line. Without a further line break `end` becomes the caption's size, so
    // `from` passes it and the loop stops. "FREE\nRIDE" gives 4 from 0 to 4, then 4 from 5 to 9,
    // and ends with `from` at 10.
    for (size_t from = 0; from <= caption.size();) {
        const size_t end = std::min(caption.find('\n', from), caption.size());
        longest = std::max(longest, end - from);
        from = end + 1;
    }
    const float room = size.x - pw - 26;
    // Takes a letter as 0.8 of the type size. A 210 wide button leaves 210 - 96 - 26 = 88, so
    // "DERBY" gets 88 / 4 = 22, while "RACE" would get 27.5 and is held to 26. The lower bound of
    // 1 keeps an empty caption from dividing by zero.
    const float fit = room / (0.8f * float(std::max<size_t>(longest, 1)));
    // The label gives up pw + 16 = 112 units on the left; moving it right by half of that centres
    // it in what remains.
    label(b, "Label", caption, int(std::min(26.0f, fit)), kStretch, Vec2((pw + 16) / 2, 0), Vec2(-(pw + 16), 0))->wrap = false;
    return b;
}

// ---- the tiles ----------------------------------------------------------------------------------------

void modeTile(game::ModeSelection& ms, GameObject* row, GameObject* script, int m, std::vector<Ref<Transform>>& order) {
    // Must be called for modes 0 to 4 in rising order: each call appends one entry to ModeButtons,
    // Glow, ModeLvlsFillBar, ModeLvlsText and `order`, which makes the position in each list the
    // mode number. The children are numbered 0 to 3 below, and that order also puts the glow
    // behind the face and the lock over it.
    const TileLook& look = kTiles[m];
    // Mode 2 sits in the middle; modes 0 and 4 land at -372 and 372.
    GameObject* tile = rect(look.name, row, kCentre, Vec2((float(m) - 2) * kTilePitch, 0), kTileSize);
    auto* btn = tile->addComponent<Button>();
    btn->setInteractable(false);   // opened by the screen for open modes
    btn->pressedColor = Color(0.75f, 0.75f, 0.75f, 1);
    btn->disabledColor = Color(1, 1, 1, 1);   // a closed tile is dimmed by its lock, not by its tint
    onClick(tile, script, "ModeSelection", "ButtonControl", Value(m));
    ms.ModeButtons.push_back(btn);
    order.push_back(&tile->transform());

    // 0: the glow round the chosen tile, drawn behind the face.
    GameObject* glow = rect("Glow", tile, kStretch, Vec2(0), Vec2(18, 18), false);
    ms.Glow.push_back(image(glow, 0xffe05a, 0.95f));
    // 1: the face: an accent frame round a dark panel with the picture, the name and the progress.
    GameObject* face = rect("Face", tile, kStretch, Vec2(0), Vec2(0));
    // The press tint falls on the accent frame, since the face is the button's target graphic.
    btn->targetGraphic = image(face, look.accent, 1, true);
    GameObject* inner = rect("Inner", face, kStretch, Vec2(0), Vec2(-8, -8));
    image(inner, kMenuPanel);
    // The picture is 134 wide and 134 / 1.6 = 83.75 high. pw / 3.2 is half that height, so its top
    // edge sits 6 below the top of the panel.
    const float pw = kTileSize.x - 16;
    pictureImage(inner, "Picture", "Mode" + std::to_string(m), kTop, Vec2(0, -6 - pw / 3.2f), Vec2(pw, pw / 1.6f));
    // Shrinks long names to fit 136 units, taking a letter as 0.72 of the type size: "MEGA RAMP"
    // gives 136 / 6.48 = 20.98, cut to 20, while "DRAGON" would get 31 and is held to 24.
    const int nameSize = std::min(24, int(136.0f / (0.72f * float(std::string(look.caption).size()))));
    label(inner, "Name", look.caption, nameSize, kTop, Vec2(0, -112), Vec2(140, 34), TextAnchor::MiddleCenter, look.accent)->wrap = false;
    label(inner, "Levels", "LEVELS", 16, kBottom, Vec2(0, 86), Vec2(130, 22), TextAnchor::MiddleCenter, 0x9ab0d0)->wrap = false;
    GameObject* bar = rect("Bar", inner, kBottom, Vec2(0, 62), Vec2(118, 18));
    image(bar, 0x000000, 0.6f);
    GameObject* fill = rect("Fill", bar, kStretch, Vec2(0), Vec2(-4, -4));
    Image* fim = image(fill, look.accent);
    // A filled image shows a share of its width, so progress is set by the fill amount alone and
    // the rectangle never changes. It starts empty.
    fim->type = ImageType::Filled;
    fim->fillMethod = FillMethod::Horizontal;
    fim->setFillAmount(0);
    ms.ModeLvlsFillBar.push_back(fim);
    ms.ModeLvlsText.push_back(label(inner, "Count", "0/10", 28, kBottom, Vec2(0, 28), Vec2(130, 36), TextAnchor::MiddleCenter, kGold));
    // 2: a corner ribbon (the featured tile comes first without it).
    GameObject* ribbon = rect("Ribbon", tile, kTopRight, Vec2(-38, -14), Vec2(84, 24));
    image(ribbon, look.accent);
    label(ribbon, "Text", look.tag, 14)->wrap = false;
    // 3: the lock over a closed tile; it takes the taps a closed tile gets.
    GameObject* lock = rect("Lock", tile, kStretch, Vec2(0), Vec2(0));
    image(lock, 0x05080f, 0.86f, true);
    GameObject* lb = lock;
    auto* lockBtn = lb->addComponent<Button>();
    // The lock is a nearly opaque cover; without a transition it keeps its look when pressed.
    lockBtn->transition = SelectableTransition::None;
    // The stunt tile opens after a time of play and not by finished levels, so its lock leads to
    // the secret mode's own method instead of the dialog that asks for more levels.
    if (m == game::Mode::Stunt) onClick(lock, script, "ModeSelection", "BtnSecretMode");
    else onClick(lock, script, "ModeSelection", "LockButton", Value(true));
    GameObject* pad = rect("Padlock", lock, kCentre, Vec2(0, 40), Vec2(64, 64));
    image(pad, 0xffffff)->sprite = picture("Padlock");
    label(lock, "Locked", m == game::Mode::Stunt ? "SECRET" : "LOCKED", 24, kCentre, Vec2(0, -8), Vec2(140, 32))->wrap = false;
    // An empty holder that buildModeSelectionScene finds by this name. Each lock has one, but only
    // those of modes 1, 2 and 4 are given a text there.
    rect("UnlockSlot", lock, kCentre, Vec2(0, -52), Vec2(144, 44));
    // The locks are separate fields and not a list; `default` stands for mode 4.
    switch (m) {
    case 0: ms.StairsLock = lock; break;
    case 1: ms.StairsLock1 = lock; break;
    case 2: ms.StairsLock2 = lock; break;
    case 3: ms.StairsLock3 = lock; break;
    default: ms.StairsLock4 = lock; break;
    }
}

// The three counts of completed levels still needed; the screen moves each onto the lock of the
// mode it opens.
Text* unlockText(GameObject* parent, const std::string& name) {
    // Stretched without margins, so its box is that of the slot it is created in, 144 by 44.
    Text* t = label(parent, name, "", 18, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffe07a);
    return t;
}

// ---- the panels ---------------------------------------------------------------------------------------

void rewardPanels(game::ModeSelection& ms, GameObject* canvas, GameObject* script, GameObject* titleBar) {
    struct Reward { const char* name; const char* claim; };
    // The order fixes the first three places of ModeRewards: 0 for mega ramp, 1 for dragon, 2 for
    // sci-fi.
    const Reward rewards[] = {{"MegaRampReward", "MegaRampClaim"}, {"DragonReward", "DragonClaim"}, {"ScifiReward", "ScifiClaim"}};
    for (const Reward& r : rewards) {
        // No close target is passed, so the box has no round close button and the claim button is
        // the one control on it.
        GameObject* p = modal(r.name, canvas, "NEW MODE OPEN!", Vec2(760, 500), kGold);
        GameObject* box = boxOf(p);
        label(box, "Icon", "\u2605", 110, kCentre, Vec2(0, 90), Vec2(300, 130), TextAnchor::MiddleCenter, kGold)->wrap = false;
        label(box, "Text", "YOUR PROGRESS OPENED A NEW MODE.\nHERE IS 1000$ TO CELEBRATE!", 30, kCentre, Vec2(0, -30), Vec2(700, 100));
        GameObject* claim = button("ClaimButton", box, kBottom, Vec2(0, 75), Vec2(340, 100), kGo, "CLAIM 1000$", script, "ModeSelection", r.claim);
        // A second call on the same button: the first, `r.claim`, differs from panel to panel,
        // while this one is shared by all three.
        onClick(claim, script, "ModeSelection", "AddRewardCash");
        ms.ModeRewards.push_back(p);
    }
    // Beside any of them: a badge on the title while the news is fresh.
    GameObject* badge = rect("NewBadge", titleBar, {{0, 0.5f}, {0, 0.5f}}, Vec2(-48, 0), Vec2(84, 34), false);
    image(badge, kStop);
    label(badge, "Text", "NEW!", 20)->wrap = false;
    // Takes place 3, after the three panels, so it has to be added after the loop. As a child of
    // the title it also moves and hides with it.
    ms.ModeRewards.push_back(badge);
    GameObject* fx = rect("ClaimEffect", canvas, kCentre, Vec2(0, 0), Vec2(10, 10));
    ms.pr = particles(fx, 0xffc61a, 0);
    ms.pr->burstCount = 80;
}

// Fills SecretModeItems by fixed slot. The list is sized first because the items are made in the
// order 0, 4, 3, 2, 1, 5. The stunt tile must already be built, since its lock is looked up by
// name and used without a check.
void secretPanels(game::ModeSelection& ms, GameObject* canvas, GameObject* script, GameObject* panel, GameObject* stuntTile) {
    ms.SecretModeItems.resize(6);
    // 0: the entry while the countdown runs: the countdown (4) in a button that explains it.
    GameObject* entry = button("SecretEntry", panel, kTopRight, Vec2(-150, -150), Vec2(260, 96), 0x2a1a4a, "", script, "ModeSelection",
                               "BtnSecretMode");
    entry->setActive(false);
    ms.SecretModeItems[0] = entry;
    // A child of the entry, so it can only be seen while both slot 0 and slot 4 are active.
    ms.SecretModeItems[4] = secretTimerLabel("Countdown", entry, kCentre, Vec2(-10, 0), "SECRET MODE IN");
    label(entry, "Info", "?", 30, {{1, 0.5f}, {1, 0.5f}}, Vec2(-18, 0), Vec2(30, 60), TextAnchor::MiddleCenter, 0xd4a8ff)->wrap = false;
    // 3: the countdown on the secret tile's lock.
    GameObject* lock = &stuntTile->transform().find("Lock")->gameObject();
    // At 0.6 the 240 by 64 label becomes 144 by 38.4, which fits the 150 wide tile. It covers the
    // unlock slot, which stays empty on this tile.
    ms.SecretModeItems[3] = secretTimerLabel("Countdown", lock, kCentre, Vec2(0, -54), "OPENS IN", 0.6f);
    // 2: shown when the mode opens: a badge on its tile.
    GameObject* fresh = rect("Unlocked", stuntTile, kTop, Vec2(0, -92), Vec2(120, 28), false);
    image(fresh, kGo);
    label(fresh, "Text", "UNLOCKED!", 18)->wrap = false;
    // Made after the tile's lock, so the badge lies over the lock if both are shown.
    ms.SecretModeItems[2] = fresh;
    // 1: the announcement.
    GameObject* opened = modal("SecretOpened", canvas, "SECRET MODE OPEN!", Vec2(760, 500), 0x8a3aff);
    GameObject* obox = boxOf(opened);
    pictureImage(obox, "Picture", "Mode3", kCentre, Vec2(0, 70), Vec2(256, 160));
    label(obox, "Text", "THE STUNT TRACKS ARE YOURS:\nTEN LEVELS OF LOOPS AND FLIPS!", 28, kCentre, Vec2(0, -70), Vec2(700, 90));
    // Closes through CloseRewardMode, whereas the explanation in slot 5 closes through
    // CloseSecretMode.
    button("OkButton", obox, kBottom, Vec2(0, 70), Vec2(300, 96), kGo, "LET'S GO!", script, "ModeSelection", "CloseRewardMode");
    ms.SecretModeItems[1] = opened;
    // 5: what the secret mode is.
    GameObject* info = modal("SecretInfo", canvas, "SECRET MODE", Vec2(800, 520), 0x8a3aff, script, "ModeSelection", "CloseSecretMode");
    GameObject* ibox = boxOf(info);
    pictureImage(ibox, "Picture", "Mode3/Gray", kCentre, Vec2(-230, 40), Vec2(240, 150));
    label(ibox, "Text", "KEEP PLAYING!\nAFTER 15 MINUTES OF PLAY\nTHE STUNT TRACKS OPEN.", 24, kCentre, Vec2(130, 40), Vec2(460, 170))
        ->wrap = false;
    // This third countdown needs no slot of its own: it appears and disappears with the panel
    // round it.
    secretTimerLabel("Countdown", ibox, kBottom, Vec2(0, 90), "TIME LEFT");
    ms.SecretModeItems[5] = info;
}

// One method serves both ways: the locks on the tiles call LockButton with true, and the corner
// button and OK here call it with false.
void lockDialog(game::ModeSelection& ms, GameObject* canvas, GameObject* script) {
    GameObject* p = modal("LockDialog", canvas, "MODE LOCKED", Vec2(720, 460), kStop, script, "ModeSelection", "LockButton", Value(false));
    GameObject* box = boxOf(p);
    GameObject* pad = rect("Padlock", box, kCentre, Vec2(0, 60), Vec2(110, 110));
    image(pad, 0xffffff)->sprite = picture("Padlock");
    label(box, "Text", "FINISH MORE LEVELS\nTO OPEN THIS MODE", 32, kCentre, Vec2(0, -50), Vec2(640, 90));
    button("OkButton", box, kBottom, Vec2(0, 65), Vec2(240, 96), kGo, "OK", script, "ModeSelection", "LockButton", Value(false));
    ms.LockDialuge = p;
}

// ---- the driver type ----------------------------------------------------------------------------------

GameObject* driverPanel(GameObject* canvas, GameObject* script) {
    GameObject* p = rect("DriverType", canvas, kStretch, Vec2(0), Vec2(0));
    // Covers the whole canvas and takes the taps, so the mode selection behind it cannot be
    // pressed while this panel is up.
    image(p, 0x000000, 0.35f, true);
    label(p, "Title", "CHOOSE YOUR DRIVE", 56, kTop, Vec2(0, -140), Vec2(760, 80), TextAnchor::MiddleCenter, kGold)->wrap = false;
    // Calls the same ModeSelection method as the back button of the mode selection panel, with
    // nothing to tell the two apart.
    iconButton("BackButton", p, kTopLeft, Vec2(70, -150), Vec2(96, 96), kBlue, "\u25C0", "", script, "ModeSelection", "BackButton");
    struct Card { const char* name; const char* sprite; const char* title; const char* text; unsigned colour; float x; const char* op; };
    // Cards are 400 wide, so centres at -215 and 215 leave a gap of 30. `op` names a method of
    // SuperModeBool, not of ModeSelection as on most other buttons here.
    const Card cards[] = {
        {"StuntButton", "StuntDriver", "STUNT VEHICLES", "YOUR OWN RAMP RIDERS", 0x1a8cff, -215, "StuntBtn"},
        {"SuperButton", "SuperDriver", "SUPER CARS", "HEROES IN HYPER CARS", 0xe0284a, 215, "SuperBtn"},
    };
    for (const Card& c : cards) {
        GameObject* b = button(c.name, p, kCentre, Vec2(c.x, -50), Vec2(400, 380), c.colour, "", script, "SuperModeBool", c.op);
        GameObject* inner = rect("Inner", b, kStretch, Vec2(0), Vec2(-10, -10));
        image(inner, kMenuPanel);
        // 370 by 231 keeps the pictures' 1.6 to 1.
        pictureImage(inner, "Picture", c.sprite, kTop, Vec2(0, -122), Vec2(370, 231));
        label(inner, "Title", c.title, 38, kBottom, Vec2(0, 96), Vec2(380, 50), TextAnchor::MiddleCenter, kGold)->wrap = false;
        label(inner, "Text", c.text, 24, kBottom, Vec2(0, 48), Vec2(380, 40), TextAnchor::MiddleCenter, 0xc8d8f0)->wrap = false;
    }
    return p;
}

// A display copy of a super car (its body and wheels).
GameObject* displaySuperCar(const Catalogue& c, int number, GameObject* parent, Scene& scene) {
    // The search runs through the whole catalogue, so if a number occurs twice the last entry is
    // used.
    const VehicleDesc* desc = nullptr;
    for (const VehicleDesc& v : c.vehicles)
        if (v.kind == "super" && v.number == number) desc = &v;
    // Stops the generation with the missing number rather than leaving an empty plinth in the
    // scene.
    if (!desc) throw std::runtime_error("super-car introduction: no super car " + std::to_string(number) + " in the catalogue");
    GameObject* car = buildVehicle(*desc, scene);
    // Gathers the car and all its descendants, parents before children. The list grows while it is
    // walked, so the loop uses an index and reads the size afresh each time; iterators would be
    // invalidated by push_back.
    std::vector<GameObject*> all = {car};
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 0; k < all[i]->transform().childCount(); ++k) all.push_back(&all[i]->transform().child(k)->gameObject());
    for (GameObject* g : all) {
        // Collected first and destroyed afterwards, because destroying a component while walking
        // its object's component list would change that list under the loop.
        std::vector<Component*> extra;
        for (const auto& comp : g->components()) {
            Component* cp = comp.get();
            if (dynamic_cast<Transform*>(cp) || dynamic_cast<MeshFilter*>(cp) || dynamic_cast<MeshRenderer*>(cp)) continue;
            extra.push_back(cp);
        }
        // The last added goes first, so a component is gone before any earlier one it may depend
        // on.
        for (auto it = extra.rbegin(); it != extra.rend(); ++it) destroyImmediate(*it);
    }
    // Clears the tag so that a search by tag does not take the display copy for a playable car.
    car->setTag("Untagged");
    car->transform().setParent(&parent->transform(), false);
    return car;
}

// The super cars' introduction: the four cars on a night stage, a camera gliding along them and
// captions over it, far from the menu's own set.
void superCarsIntro(const Catalogue& c, Scene& into, game::SuperModeBool& smb, GameObject* script) {
    GameObject* intro = GameObject::create("SuperCarsIntro", into);
    intro->transform().setLocalPosition(Vec3(600, 0, 0));
    GameObject* stage = node("Stage", intro);
    // One unit thick and centred at -0.5, so its top is at height 0. The runway's top is at 0.045,
    // clear of the floor, which keeps the two surfaces from flickering.
    solid("Floor", stage, Vec3(0, -0.5f, 0), Vec3(0), Vec3(120, 1, 60), "Colors/1a1030", "box", false);
    solid("Runway", stage, Vec3(0, 0.02f, 0), Vec3(0), Vec3(80, 0.05f, 10), "Materials/ScifiRoad", "box", false);
    for (int i = 0; i < 8; ++i)
        solid("Light " + std::to_string(i), stage, Vec3(-35 + 10 * float(i), 0.3f, 6), Vec3(0), Vec3(0.6f, 0.6f, 0.6f), "Glow/28f0ff",
              "sphere", false);
    // Each must be in the catalogue as a "super" vehicle, or displaySuperCar throws. The plinths
    // stand at x = -24, -8, 8 and 24.
    const int cars[] = {15, 16, 17, 18};
    for (int i = 0; i < 4; ++i) {
        GameObject* table = node("Car " + std::to_string(cars[i]), stage, Vec3(-24 + 16 * float(i), 0, 0));
        solid("Plinth", table, Vec3(0, 0.1f, 0), Vec3(0), Vec3(7, 0.2f, 7), "Colors/ffc21a", "cylinder", false);
        GameObject* spinner = node("Spinner", table, Vec3(0, 0.2f, 0));
        // Turns of 10, 11, 12 and 13 seconds in alternating directions keep the cars out of step.
        spin(spinner, 10.0f + float(i), i % 2 ? 1.0f : -1.0f);
        displaySuperCar(c, cars[i], spinner, into)->transform().setLocalPosition(Vec3(0, 0.45f, 0));
    }
    // The camera glides past the four cars and back, over the whole length of the introduction.
    GameObject* cam = node("IntroCamera", intro, Vec3(-34, 3, -12));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 45;
    // The glide stays between x = 566 and 630 in the scene, so anything near the origin lies
    // beyond this distance and is not drawn.
    camera->farClipPlane = 400;
    // Position and angles match the first keys of the clip below, so the view does not jump when
    // the glide starts.
    cam->transform().setLocalEulerAngles(Vec3(10, 20, 0));
    auto* anim = cam->addComponent<Animator>();
    {
        // The keys are fractions of the cut scene's length, so the glide still fits if that
        // constant changes.
        const float T = game::SuperModeBool::kCutSceneSeconds;
        AnimState glide;
        glide.name = "Glide";
        glide.clip.name = "Glide";
        glide.clip.length = T;
        AnimTrack move;
        move.property = AnimProperty::LocalPosition;
        // Runs past the last car (x = 24) to 30, waits there from 45% to 55% of the time, then
        // comes back as far as -10. With T at 20 the keys would fall at 0, 9, 11 and 20 seconds.
        move.x.keys = {{0, -34}, {T * 0.45f, 30}, {T * 0.55f, 30}, {T, -10}};
        move.y.keys = {{0, 3}, {T * 0.5f, 6}, {T, 2.5f}};
        move.z.keys = {{0, -12}, {T * 0.5f, -16}, {T, -9}};
        glide.clip.tracks.push_back(move);
        AnimTrack turn;
        turn.property = AnimProperty::LocalRotation;
        turn.x.keys = {{0, 10}, {T * 0.5f, 16}, {T, 8}};
        // The heading changes sign by the far end, so the camera turns to look back along the row
        // during the wait.
        turn.y.keys = {{0, 20}, {T * 0.45f, -20}, {T * 0.55f, -30}, {T, 10}};
        turn.z.keys = {{0, 0}, {T, 0}};
        glide.clip.tracks.push_back(turn);
        // Stores a copy, so both tracks have to be in the clip before this; later changes to
        // `glide` would be lost.
        anim->states.push_back(glide);
    }
    // Captions and the skip button.
    GameObject* canvas = GameObject::create("IntroCanvas", &intro->transform());
    RectTransform::of(*canvas);
    auto* cv = canvas->addComponent<Canvas>();
    // The introduction has its own canvas below its root, so captions and skip button come and go
    // with it. Matching the height fully keeps 720 units from top to bottom on any screen shape;
    // only the width varies.
    cv->referenceResolution = Vec2(1280, 720);
    cv->matchWidthOrHeight = 1.0f;
    label(canvas, "Title", "SUPER CARS", 84, kTop, Vec2(0, -140), Vec2(800, 110), TextAnchor::MiddleCenter, kGold)->outlineWidth = 5;
    label(canvas, "Text", "FOUR HEROES. FOUR HYPER CARS. ONE SKY FULL OF RAMPS.", 30, kBottom, Vec2(0, 160), Vec2(1100, 50))->wrap = false;
    button("SkipButton", canvas, kBottomRight, Vec2(-130, 70), Vec2(200, 96), kGrey, "SKIP \u25B6\u25B6", script, "SuperModeBool",
           "SkipHeroCutSceneBtn");
    // Switches off the stage, its camera and its canvas together, so they stay out of the menu
    // until SuperModeBool's CutScene is activated.
    intro->setActive(false);
    smb.CutScene = intro;

    // A root object and not a child of the introduction, so activating CutScene does not turn it
    // on. A directional light has no range and would also light the menu's backdrop, so it starts
    // switched off and has a field of its own.
    GameObject* light = GameObject::create("IntroLight", into);
    light->transform().setLocalEulerAngles(Vec3(35, 60, 0));
    auto* l = light->addComponent<Light>();
    l->type = LightType::Directional;
    l->color = Color(0.8f, 0.85f, 1.0f, 1);
    light->setActive(false);
    smb.DirectionalLight = light;
}

} // namespace

// Returns the outer box, so a caller can show or hide the whole label, while the SecretTimerLabel
// component on it holds the text that shows the time.
GameObject* secretTimerLabel(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, const std::string& caption,
                             float scale) {
    GameObject* d = rect(name, parent, a, pos, Vec2(240, 64));
    // Scales the finished label as a whole, so the sizes and offsets below are always written for
    // 240 by 64.
    d->transform().setLocalScale(Vec3(scale, scale, 1));
    image(d, 0x140a2a, 0.92f);
    GameObject* edge = rect("Edge", d, {{0, 0}, {1, 0}}, Vec2(0, 2), Vec2(0, 4));
    image(edge, 0x8a3aff);
    // The clock's box is wide enough for its three bytes of text at any measure of it.
    label(d, "Clock", "\u25F7", 30, {{0, 0}, {0, 1}}, Vec2(34, 0), Vec2(74, 0), TextAnchor::MiddleCenter, 0xd4a8ff)->wrap = false;
    label(d, "Caption", caption, 15, {{0, 0.5f}, {1, 1}}, Vec2(28, -2), Vec2(-64, 0), TextAnchor::MiddleCenter, 0xd4a8ff)->wrap = false;
    // Starts with the full countdown in the timer's own format, so the label already reads
    // properly before its component first writes to it.
    Text* time = label(d, "Time", game::SecretTimer::format(game::SecretTimer::kCountdownSeconds), 28, {{0, 0}, {1, 0.6f}}, Vec2(28, 2),
                       Vec2(-64, 0), TextAnchor::MiddleCenter, 0xffffff);
    time->wrap = false;
    d->addComponent<game::SecretTimerLabel>()->label = time;
    return d;
}

void buildModeSelectionScene(const Catalogue& c, Scene& into) {
    // Comes first because the camera lookup below needs the "World" root and the "Main Camera" in
    // it.
    backdrop(c, into, "Skies/5", 2, 9.5f, 2.8f, 34.0f);
    GameObject* canvas = canvasOf(into);
    // Made before any button, since nearly every helper below takes it as the click target.
    GameObject* script = GameObject::create("Script", into);
    auto* ms = script->addComponent<game::ModeSelection>();
    auto* smb = script->addComponent<game::SuperModeBool>();
    // Hands the backdrop's camera to SuperModeBool, next to the introduction that has a camera of
    // its own. The path must match the names the backdrop gives its objects.
    for (GameObject* r : into.rootObjects())
        if (r->name() == "World") smb->Camera = &r->transform().find("CameraPivot/Main Camera")->gameObject();

    // ---- the mode selection ----
    GameObject* panel = rect("ModeSelection", canvas, kStretch, Vec2(0), Vec2(0), false);
    smb->ModeSelectionCanvas = panel;
    iconButton("BackButton", panel, kTopLeft, Vec2(70, -150), Vec2(96, 96), kBlue, "\u25C0", "", script, "ModeSelection", "BackButton");
    Text* title = label(panel, "Title", "SELECT MODE", 48, kTop, Vec2(0, -128), Vec2(400, 70), TextAnchor::MiddleCenter, kGold);
    title->wrap = false;
    title->outlineWidth = 4;
    // The strip of mode icons, the featured mode first.
    GameObject* strip = rect("ModeStrip", panel, kTop, Vec2(0, -205), Vec2(400, 52));
    // Icons stand 80 apart from -160 to 160, so a line of 320 joins the centres of the first and
    // the last.
    GameObject* line = rect("Line", strip, kCentre, Vec2(0), Vec2(320, 6));
    image(line, 0xffffff, 0.5f);
    for (int i = 0; i < game::Mode::kTrackModes; ++i) {
        GameObject* frame = rect("Icon" + std::to_string(i), strip, kCentre, Vec2((float(i) - 2) * 80, 0), Vec2(70, 46));
        image(frame, i == 0 ? kGold : 0x000000, i == 0 ? 1.0f : 0.6f);
        // Icons start grey. The colour and grey sprites go into two lists with the same index, so
        // the screen can swap an icon by mode number.
        Image* icon = pictureImage(frame, "Image", "Mode" + std::to_string(i) + "/Gray", kStretch, Vec2(0), Vec2(-6, -6));
        ms->LineBarModesImage.push_back(icon);
        ms->ModeSprite.push_back(picture("Mode" + std::to_string(i)));
        ms->ModeSpriteGray.push_back(picture("Mode" + std::to_string(i) + "/Gray"));
    }

    // The tiles, laid out by the row (the featured one first).
    GameObject* row = rect("Tiles", panel, kCentre, Vec2(0, -52), Vec2(5 * kTilePitch, kTileSize.y));
    auto* order = row->addComponent<game::ChangeModeSelection>();
    // The same pitch that modeTile uses, so laying the row out again keeps the spacing built here.
    order->Spacing = kTilePitch;
    for (int m = 0; m < game::Mode::kTrackModes; ++m) modeTile(*ms, row, script, m, order->modes);
    // Has to follow the loop, which creates the locks and their slots. Only modes 1, 2 and 4 get
    // such a text: mode 3 opens by time played, and mode 0 is given none.
    ms->DrangonModeUnlockTxt = unlockText(&ms->StairsLock1->transform().find("UnlockSlot")->gameObject(), "DragonUnlockText");
    ms->JungleModeUnlockTxt = unlockText(&ms->StairsLock2->transform().find("UnlockSlot")->gameObject(), "JungleUnlockText");
    ms->ScifiModeUnlockTxt = unlockText(&ms->StairsLock4->transform().find("UnlockSlot")->gameObject(), "ScifiUnlockText");

    // The other ways to play, and play.
    GameObject* others = rect("Others", panel, kBottom, Vec2(0, 68), Vec2(918, 100));
    // Three buttons of 210 and one of 240 with gaps of 16 add up to the 918 of their parent, so a
    // change to one width or centre means moving the others.
    pictureButton("RaceButton", others, kCentre, Vec2(-354, 0), Vec2(210, 96), 0xe07a1a, "Mode5", "RACE", script, "MultiplayerBtn");
    pictureButton("FreeRideButton", others, kCentre, Vec2(-128, 0), Vec2(210, 96), 0x1aa0a0, "Mode6", "FREE\nRIDE", script, "FreeModeBtn");
    pictureButton("DerbyButton", others, kCentre, Vec2(98, 0), Vec2(210, 96), kStop, "Mode7", "DERBY", script, "DerbiModeBtn");
    iconButton("PlayButton", others, kCentre, Vec2(339, 0), Vec2(240, 100), kGo, "\u25B6", "PLAY", script, "ModeSelection", "StartBtn");

    // ---- panels over it (later siblings are on top) ----
    secretPanels(*ms, canvas, script, panel, &ms->ModeButtons[game::Mode::Stunt]->gameObject());
    // Takes the title because the "NEW!" badge hangs on it.
    rewardPanels(*ms, canvas, script, &title->gameObject());
    lockDialog(*ms, canvas, script);

    // ---- the driver type, over everything when the screen opens ----
    smb->SuperHeroSelectionCanvas = driverPanel(canvas, script);
    superCarsIntro(c, into, *smb, script);
}

} // namespace levelgen
