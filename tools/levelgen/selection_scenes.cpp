/*
 * Assembles the world selection and level selection screens as object trees: a backdrop and
 * canvas, a Script object with the screen's component, then the widgets, whose references go into
 * that component's fields. Clicks are stored as component and method names aimed at the Script
 * object, so it has to exist before the widgets. The component's lists are matched by index, by
 * world on one screen and by level number or view on the other, and the loops keep them in step.
 * World tiles also get a small 3D set, cut from a real level, for a camera to picture.
 */
#include "tools/levelgen/selection_scenes.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/menus/env_selection/env_selection.hpp"
#include "game/menus/env_selection/world_preview.hpp"
#include "game/menus/level_selection/level_selection.hpp"
#include "game/menus/panels/button_listner.hpp"
#include "tools/levelgen/menu_scenes.hpp"
#include "tools/levelgen/mode_selection_scene.hpp"
#include "tools/levelgen/track_builder.hpp"

namespace levelgen {

using namespace engine;

namespace {

// The padlock picture over a locked tile or card.
void padlock(GameObject* parent, Vec2 at, float size) {
    GameObject* lock = rect("Padlock", parent, kCentre, at, Vec2(size));
    // Not a raycast target, so a tap on the padlock still goes to the tile or card under it.
    auto* im = image(lock, 0xffffff);
    im->sprite = asset<Sprite>("Sprites/Pictures/Padlock");
    im->preserveAspect = true;
}

// A gold rim just outside an element's edges (four bars), so the element's own colour stays seen.
GameObject* glowRim(GameObject* tile, float width, bool active, const char* name = "Glow") {
    GameObject* g = rect(name, tile, kStretch, Vec2(0), Vec2(0), active);
    // The horizontal bars are two widths longer than the tile so they cover the corners. With
    // width 9 on a 200 × 270 tile, this bar is 218 × 9, centred 4.5 above the edge.
    image(rect("Top", g, {{0, 1}, {1, 1}}, Vec2(0, width * 0.5f), Vec2(width * 2, width)), kGold);
    image(rect("Bottom", g, {{0, 0}, {1, 0}}, Vec2(0, -width * 0.5f), Vec2(width * 2, width)), kGold);
    image(rect("Left", g, {{0, 0}, {0, 1}}, Vec2(-width * 0.5f, 0), Vec2(width, 0)), kGold);
    image(rect("Right", g, {{1, 0}, {1, 1}}, Vec2(width * 0.5f, 0), Vec2(width, 0)), kGold);
    return g;
}

// The badge that leads back to the driver-type choice. SuperDriverBtn offers the super cars (shown
// while stunt vehicles are chosen), StuntDriverBtn the stunt vehicles.
void driverButtons(GameObject* canvas, GameObject* script, const char* component, const char* method, Value arg,
                   Ref<GameObject>& superBtn, Ref<GameObject>& stuntBtn) {
    // Both badges make the same call and are handed back through the two references, which the
    // screen's component uses to switch between them.
    superBtn = iconButton("SuperDriverBtn", canvas, kTopRight, Vec2(-110, -150), Vec2(180, 100), 0x8a3aff, "\u26A1", "SUPER CARS", script,
                          component, method, arg);
    stuntBtn = iconButton("StuntDriverBtn", canvas, kTopRight, Vec2(-110, -150), Vec2(180, 100), 0xe07a1a, "\u2699", "STUNT CARS", script,
                          component, method, arg);
    // The badges sit on the same spot, so one of them has to be off; the super cars' badge is the
    // one that starts visible.
    stuntBtn->setActive(false);
}

// The secret mode's pieces as both screens carry them: 0 the entry (the countdown in a button that
// explains it), 1 its dialog, 2 and 3 the countdown displays (on the entry and in the dialog).
std::vector<Ref<GameObject>> secretThings(GameObject* canvas, GameObject* script, const char* component) {
    // The empty text keeps button from adding its own label, leaving room for the countdown
    // display and the question mark.
    GameObject* entry = button("SecretEntry", canvas, kBottomLeft, Vec2(160, 80), Vec2(260, 96), 0x2a1a4a, "", script, component,
                               "OpenDialogueSecret");
    entry->setActive(false);   // shown while the secret mode is locked
    GameObject* entryTime = secretTimerLabel("Countdown", entry, kCentre, Vec2(-10, 0), "SECRET MODE IN");
    label(entry, "Info", "?", 30, {{1, 0.5f}, {1, 0.5f}}, Vec2(-18, 0), Vec2(30, 60), TextAnchor::MiddleCenter, 0xd4a8ff)->wrap = false;

    GameObject* dialog = modal("SecretDialog", canvas, "SECRET MODE", Vec2(760, 460), 0x8a3aff, script, component, "CloseDialogueSecret");
    GameObject* box = boxOf(dialog);
    label(box, "Text", "KEEP PLAYING!\nAFTER 15 MINUTES ON THE TRACKS AND THESE\nSCREENS THE SECRET STUNT TRACKS OPEN.", 28, kCentre,
          Vec2(0, 40), Vec2(700, 130));
    GameObject* dialogTime = secretTimerLabel("Countdown", box, kBottom, Vec2(0, 90), "TIME LEFT");
    return {entry, dialog, entryTime, dialogTime};
}

// ---- world pictures ------------------------------------------------------------------------------

struct WorldLook {
    const char* name;
    const char* sky;
    const char* road;
    unsigned horizon;   // the tile's colour until its picture is taken
    int level;          // the ramp level whose opening stretch is pictured
};
// Indexed by world number, so the order of the rows decides which name, sky, road and level a tile
// gets.
const WorldLook kWorlds[game::World::kSelectable] = {
    {"CITY", "Skies/0", "Materials/CityTrack", 0xcfe0f4, 0},
    {"GALAXY", "Skies/1", "Materials/GalaxyTrack", 0x6a34b8, 3},
    {"MOUNTAIN", "Skies/2", "Materials/MountainTrack", 0xe4f0e0, 6},
    {"DESERT", "Skies/3", "Materials/DesertTrack", 0xffe0a0, 8},
};
// Worlds 0 to 3 stand at x = 3000, 6000, 9000 and 12000, which leaves the origin to the screen's
// own backdrop.
constexpr float kViewSpacing = 3000.0f;   // far beyond every camera's far plane from the next
// Measured in keepScenery from its `focus` point to a piece's own position, not to its bounds, so
// a long piece can go although part of it lies within reach.
constexpr float kPictureReach = 260.0f;   // pieces further than this from the camera are left out

// Keeps only what is drawn (meshes and their materials) of a built level, within reach of `focus`,
// the road in the world's own look.
void keepScenery(GameObject* root, Vec3 focus, const std::shared_ptr<Material>& track, const std::shared_ptr<Material>& road) {
    // Collected breadth first, so a parent stands before its children in the list. The reversed
    // pass at the end depends on this order.
    std::vector<GameObject*> all = {root};
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 0; k < all[i]->transform().childCount(); ++k) all.push_back(&all[i]->transform().child(k)->gameObject());
    for (GameObject* g : all) {
        // Gathered first and destroyed afterwards, because destroying a component while walking
        // the object's component list would change that list under the loop.
        std::vector<Component*> extra;
        for (const auto& comp : g->components()) {
            Component* cp = comp.get();
            if (dynamic_cast<Transform*>(cp) || dynamic_cast<MeshFilter*>(cp) || dynamic_cast<MeshRenderer*>(cp)) continue;
            extra.push_back(cp);
        }
        // Last added goes first, so a component is removed before those that were on the object
        // ahead of it.
        for (auto it = extra.rbegin(); it != extra.rend(); ++it) destroyImmediate(*it);
        if (auto* mr = g->getComponent<MeshRenderer>()) {
            if (glm::length(g->transform().position() - focus) > kPictureReach) destroyImmediate(mr);
            else if (mr->sharedMaterial() == track) mr->setSharedMaterial(road);
        }
        // Clears gameplay tags, so a search by tag does not find pieces of a pictured level.
        g->setTag("Untagged");
    }
    // Leaves without anything to draw go, from the bottom up.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Children are visited before their parent, so a parent emptied in this pass is itself a
        // leaf when its turn comes, and a whole chain of empty nodes goes at once. The root stays
        // even if nothing is left under it.
        GameObject* g = *it;
        if (g == root || g->transform().childCount() > 0 || g->getComponent<MeshRenderer>()) continue;
        destroyImmediate(g);
    }
}

// The opening stretch of the world's level, away from everything else, with a camera behind and above
// its start under the world's sky; the camera stays off until the tile's preview takes the picture.
Camera* worldView(const Catalogue& c, int world, Scene& into) {
    const WorldLook& look = kWorlds[world];
    const LevelDesc* desc = nullptr;
    for (const LevelDesc& l : c.levels)
        if (l.number == look.level) desc = &l;
    // The catalogue must hold the pictured level; without it generation stops here rather than
    // giving a tile with no view.
    if (!desc) throw std::runtime_error("world selection: no level " + std::to_string(look.level) + " to picture");
    GameObject* holder = GameObject::create("WorldView " + std::to_string(world), into);
    holder->transform().setLocalPosition(Vec3(kViewSpacing * float(world + 1), 0, 0));
    LevelInfo info;
    BuildOptions opts;
    opts.startUnderFirstChild = desc->mode == game::Mode::Ramp;
    GameObject* level = buildLevel(*desc, opts, into, info);
    // Passing false keeps the level's local pose, so the whole level moves by the holder's offset.
    // World positions are right from here on, which is why keepScenery, which measures distances,
    // comes later.
    level->transform().setParent(&holder->transform(), false);

    const float yaw = info.startYaw * kDeg2Rad;
    // Yaw 0 faces +z and yaw 90 faces +x.
    const Vec3 ahead(std::sin(yaw), 0, std::cos(yaw));
    // The start is given relative to the level, so the holder's offset is added to get its place
    // in the world.
    const Vec3 base = holder->transform().position() + info.start;
    // From 16 behind and 9 above the start, the camera looks at a point 40 ahead and 1 above it:
    // 56 forward and 8 down, a pitch of about 8 degrees.
    const Vec3 eye = base - ahead * 16.0f + Vec3(0, 9.0f, 0);
    const Vec3 target = base + ahead * 40.0f + Vec3(0, 1.0f, 0);
    // Centring the reach 80 ahead of the start favours what the camera sees: along the driving
    // line, pieces stay from 180 behind the start to 340 ahead. The car is added afterwards, under
    // the holder and not the level, so the stripping does not touch it.
    keepScenery(level, base + ahead * 80.0f, asset<Material>("Materials/Track"), asset<Material>(look.road));
    GameObject* car = node("Car", holder);
    car->transform().setPosition(base + Vec3(0, 0.2f, 0) + ahead * 6.0f);
    car->transform().setLocalEulerAngles(Vec3(0, info.startYaw, 0));
    // Worlds 0 to 3 show vehicles 1, 3, 5 and 7, so no two tiles picture the same one.
    displayVehicle(c, world * 2 + 1, car, into);

    GameObject* cam = node("PreviewCamera", holder);
    cam->transform().setPosition(eye);
    const Vec3 d = target - eye;
    // Turns the view direction into angles: pitch from the drop over the horizontal distance,
    // positive looking down, and yaw from x and z.
    cam->transform().setLocalEulerAngles(
        Vec3(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg, std::atan2(d.x, d.z) * kRad2Deg, 0));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 55;
    camera->farClipPlane = 600;
    camera->skybox = asset<Material>(look.sky);
    camera->depth = -10;
    camera->setEnabled(false);
    return camera;
}

} // namespace

// ---- the world selection -------------------------------------------------------------------------

void buildEnvSelectionScene(const Catalogue& c, Scene& into) {
    backdrop(c, into, "Skies/4", 6, 10.0f, 3.0f, 28.0f);
    GameObject* canvas = canvasOf(into);
    GameObject* script = GameObject::create("Script", into);
    // Added before the widgets, because they name it as their click target and fill its fields as
    // they are made.
    auto* es = script->addComponent<game::EnvSelection>();

    label(canvas, "Title", "CHOOSE A WORLD", 56, kTop, Vec2(0, -150), Vec2(700, 80), TextAnchor::MiddleCenter, kGold)->wrap = false;
    iconButton("BackButton", canvas, kTopLeft, Vec2(70, -150), Vec2(96, 96), kStop, "\u25C0", "", script, "EnvSelection", "BackButton");
    driverButtons(canvas, script, "EnvSelection", "ModeSelection", Value(), es->SuperDriverBtn, es->StuntDriverBtn);

    // Four tiles that fit a 4:3 tablet's 960 reference pixels, with room to pulse.
    GameObject* row = rect("Worlds", canvas, kCentre, Vec2(0, -12), Vec2(940, 280));
    for (int w = 0; w < game::World::kSelectable; ++w) {
        const WorldLook& look = kWorlds[w];
        // Centres fall at x = -354, -118, 118 and 354. Tiles 200 wide leave gaps of 36, and the
        // outer edges at ±454 stay inside the 940 row. The world number travels as the click's
        // argument.
        GameObject* tile = button("World" + std::to_string(w), row, kCentre, Vec2(-354 + 236 * float(w), 0), Vec2(200, 270), kMenuPanel,
                                  "", script, "EnvSelection", "ButtonControl", Value(w));
        tile->transform().setLocalScale(Vec3(0, 0, 1));   // popped in when the screen starts
        auto* btn = tile->getComponent<Button>();
        // Same colour as the enabled tile, so a tile whose button is disabled is not tinted
        // differently; the lock and its bar tell the player instead.
        btn->disabledColor = rgb(kMenuPanel);
        es->Buttons.push_back(btn);
        es->Glow.push_back(glowRim(tile, 9, false));
        GameObject* frame = rect("Frame", tile, kStretch, Vec2(0), Vec2(0));
        image(frame, kMenuPanel);
        // The area above the name is 200 × 216. Taking off 16 and 8 leaves a 184 × 208 picture,
        // set 8 in from the top and both sides and resting on the name strip.
        GameObject* picture = rect("Picture", tile, {{0, 0.2f}, {1, 1}}, Vec2(0, -4), Vec2(-16, -8));
        auto* pic = image(picture, look.horizon);
        pic->preserveAspect = false;
        auto* preview = picture->addComponent<game::WorldPreview>();
        preview->Picture = pic;
        preview->PreviewCamera = worldView(c, w, into);
        // 276 × 312 is one and a half times the picture's 184 × 208, so the shot has the same
        // proportions and is not distorted when it fills the rectangle.
        preview->Width = 276;
        preview->Height = 312;
        label(tile, "Name", look.name, 26, {{0, 0}, {1, 0.2f}}, Vec2(0, 2), Vec2(0), TextAnchor::MiddleCenter, 0xffffff)->wrap = false;

        GameObject* lock = rect("Lock", tile, kStretch, Vec2(0), Vec2(0), false);
        image(lock, 0x000000, 0.55f);
        padlock(lock, Vec2(0, 40), 90);
        // World 0 has no lock. An empty reference still takes its slot so that the index stays the
        // world number; code reading the list has to allow for it.
        es->lockImg.push_back(w == 0 ? Ref<GameObject>() : Ref<GameObject>(lock));
        if (w == 0) destroyImmediate(lock);
        // The bar is 230 wide on a 200 tile and hangs from 6 to 62 below its bottom edge. With
        // tiles 236 apart, neighbouring bars keep a gap of 6, so a wider bar would soon overlap.
        GameObject* bar = rect("LockBar", tile, {{0, 0}, {1, 0}}, Vec2(0, -34), Vec2(30, 56), false);
        image(bar, kStop);
        // The number on the bar comes from the table in EnvSelection, so the text follows when a
        // threshold there changes.
        const int need = game::EnvSelection::kOpensAt[w];
        label(bar, "Text", "FINISH " + std::to_string(need) + " LEVELS", 22)->wrap = false;
        es->LockTextBar.push_back(w == 0 ? Ref<GameObject>() : Ref<GameObject>(bar));
        if (w == 0) destroyImmediate(bar);
        es->myEnvironments.push_back(tile);
        es->WorldNames.push_back(std::string(look.name));
    }

    // Play: its first child is the lit rim an open world gives it.
    GameObject* play = button("PlayButton", canvas, kBottom, Vec2(0, 90), Vec2(300, 110), kGo, "", script, "EnvSelection", "NextButton");
    // The play button is made with empty text so that no label is created ahead of this rim; its
    // caption is added afterwards. Swapping the two would make the caption the first child.
    glowRim(play, 7, true, "Lit");
    label(play, "Label", "\u25B6  PLAY", 44)->wrap = false;
    auto* playBtn = play->getComponent<Button>();
    playBtn->disabledColor = rgb(kGrey);
    es->NextBtn = playBtn;
    iconButton("ModeButton", canvas, kBottomRight, Vec2(-110, 80), Vec2(170, 110), kBlue, "\u2630", "MODES", script, "EnvSelection",
               "ModeSelection");

    es->SecretThings = secretThings(canvas, script, "EnvSelection");

    GameObject* dialog = modal("UnlockDialog", canvas, "NEW WORLD!", Vec2(700, 440), kGold, script, "EnvSelection", "CloseUnlockDialog");
    GameObject* box = boxOf(dialog);
    label(box, "Icon", "\u2605", 110, kCentre, Vec2(0, 70), Vec2(200, 130), TextAnchor::MiddleCenter, kGold)->wrap = false;
    es->UnlockText = label(box, "Text", "A NEW WORLD IS OPEN!", 36, kCentre, Vec2(0, -30), Vec2(640, 60));
    button("OkButton", box, kBottom, Vec2(0, 70), Vec2(300, 100), kGo, "GREAT!", script, "EnvSelection", "CloseUnlockDialog");
    es->UnlockDialog = dialog;
    GameObject* fx = node("UnlockParticles", canvas);
    // Rate 0 means no steady stream: the burst of 120 is the whole effect, and it fits under the
    // cap of 300 set by particles.
    es->unlockParticles = particles(fx, 0xffc61a, 0);
    es->unlockParticles->burstCount = 120;
    es->rewardSound = sound(script, "RewardSound", "Audio/reward");
}

// ---- the level selection -------------------------------------------------------------------------

namespace {

struct ModeLook {
    const char* title;
    unsigned colour;
};
// Indexed by view, not by mode: the two numbers agree except for the derby, whose view has a
// number of its own.
const ModeLook kModeLooks[6] = {{"RAMPS", 0x1a8cff}, {"DRAGON", 0xc8381a}, {"JUNGLE", 0x2a9a4a},
                                {"STUNT", 0xe07a1a}, {"SCI-FI", 0x6a3aff}, {"DERBY", 0xb02a6a}};

} // namespace

// Builds one row of cards per view, six in all, and starts with every row switched off. Per-level
// lists are indexed by the global level number, while LevelsView is indexed by view; a card's
// click passes the global number.
void buildLevelSelectionScene(const Catalogue& c, Scene& into) {
    backdrop(c, into, "Skies/5", 2, 14.0f, 4.5f, 32.0f);
    GameObject* canvas = canvasOf(into);
    GameObject* script = GameObject::create("Script", into);
    auto* ls = script->addComponent<game::LevelSelection>();
    using LS = game::LevelSelection;

    iconButton("BackButton", canvas, kTopLeft, Vec2(70, -150), Vec2(96, 96), kStop, "\u25C0", "", script, "LevelSelection",
               "ControlsHandling", Value(std::string("Back")));
    // Sends the same "Back" call as the back button, so both leave the screen by the same route.
    driverButtons(canvas, script, "LevelSelection", "ControlsHandling", Value(std::string("Back")), ls->SuperDriverBtn, ls->StuntDriverBtn);

    auto starEmpty = asset<Sprite>("Sprites/StarEmpty");
    // Index 0 is the empty star and 1 the earned one; the order matters to code that picks a
    // sprite by index.
    ls->stars_sprites = {starEmpty, asset<Sprite>("Sprites/Star")};
    const size_t levelCount = size_t(game::Levels::kDerbyLast + 1);
    // Sized up front because cards are stored by level number and not in order of creation. A
    // number that no row covers keeps an empty reference.
    ls->levelBtns.resize(levelCount);
    ls->levelsLock.resize(levelCount);
    ls->SelectionGlow.resize(levelCount);
    ls->rewardObj.resize(levelCount);
    ls->stars.resize(levelCount);

    GameObject* levels = rect("Levels", canvas, kStretch, Vec2(0), Vec2(0));
    ls->levels = levels;
    // The row: a viewport of two origins' width, so the level the content's x puts at the origin sits
    // in its middle; the content runs half a viewport past the first and the last level, so each of
    // them can be brought to the middle.
    const float viewWidth = 2 * LS::kRowOrigin;
    // The first card's centre lies kRowOrigin from the content's left edge and the last one's
    // kRowOrigin from its right edge, with kPerMode - 1 steps between them.
    const float contentWidth = viewWidth + LS::kRowStep * float(game::Levels::kPerMode - 1);
    for (int view = 0; view < 6; ++view) {
        const int mode = view == LS::kDerbyView ? game::Mode::Derby : view;
        const ModeLook& look = kModeLooks[view];
        GameObject* v = rect("View" + std::to_string(view), levels, kStretch, Vec2(0), Vec2(0), false);
        GameObject* scroll = rect("Scroll", v, kCentre, Vec2(0, -5), Vec2(viewWidth, 360));
        image(scroll, 0x0a1428, 0.55f);   // the row's strip: a frame for the cards scrolled to its ends
        GameObject* viewport = rect("Viewport", scroll, kStretch, Vec2(0), Vec2(0));
        // Fully transparent but a raycast target: drags that start in a gap need something to hit.
        image(viewport, 0x000000, 0.0f, true);   // catches drags between the cards
        viewport->addComponent<RectMask>();
        GameObject* content = rect("Content", viewport, {{0, 0.5f}, {0, 0.5f}}, Vec2(LS::kRowOrigin, 0), Vec2(contentWidth, 340));
        auto& crt = *content->getComponent<RectTransform>();
        // Puts the pivot on the first card's centre. The content's x is then the place of card 0
        // in the viewport: kRowOrigin centres card 0, and kRowOrigin - k * kRowStep centres card
        // k. Moving the pivot would shift every one of these positions.
        const float pivotX = LS::kRowOrigin / contentWidth;
        crt.pivot = Vec2(pivotX, 0.5f);
        auto* sr = scroll->addComponent<ScrollRect>();
        sr->content = &crt;
        sr->viewport = viewport->getComponent<RectTransform>();
        // Rows scroll sideways; vertical drags are turned off.
        sr->vertical = false;
        sr->movementType = ScrollMovement::Elastic;
        // Drawn in a v's header: the mode's name over the row.
        label(v, "Title", look.title + std::string(" LEVELS"), 52, kTop, Vec2(0, -150), Vec2(700, 80), TextAnchor::MiddleCenter, kGold)->wrap =
            false;

        for (int k = 0; k < game::Levels::kPerMode; ++k) {
            const int n = game::Levels::firstOf(mode) + k;
            // Anchored at the content's pivot, so a card's x is simply its index times the step,
            // whatever the content's width.
            GameObject* card = button("Level" + std::to_string(n), content, {{pivotX, 0.5f}, {pivotX, 0.5f}}, Vec2(LS::kRowStep * float(k), 0),
                                      Vec2(236, 300), look.colour, "", script, "LevelSelection", "LevelSelect", Value(n));
            ls->levelBtns[size_t(n)] = card;
            ls->SelectionGlow[size_t(n)] = glowRim(card, 10, false);
            label(card, "Caption", "LEVEL", 26, {{0, 0.78f}, {1, 1}}, Vec2(0, -6), Vec2(0), TextAnchor::MiddleCenter, 0xe8f0ff)->wrap = false;
            // The player sees numbering from 1 within the mode, while the object's name and the
            // click carry the global number `n`.
            label(card, "Number", std::to_string(k + 1), 110, {{0, 0.3f}, {1, 0.82f}}, Vec2(0), Vec2(0))->wrap = false;
            GameObject* holder = rect("Stars", card, {{0, 0}, {1, 0.3f}}, Vec2(0), Vec2(0));
            image(holder, 0x000000, 0.3f);   // a darker band under the stars
            for (int s = 0; s < 3; ++s) {
                // Stars 56 wide stand at -62, 0 and 62, which leaves gaps of 6; the middle one is
                // raised by 6 for a slight arch.
                GameObject* star = rect("Star" + std::to_string(s), holder, kCentre, Vec2(-62 + 62 * float(s), s == 1 ? 6 : 0), Vec2(56, 56));
                auto* im = star->addComponent<Image>();
                im->sprite = starEmpty;
                im->raycastTarget = false;
            }
            // Stores the band rather than the stars, which are its children 0 to 2 from left to
            // right. Anything inserted before them would shift those indices.
            ls->stars[size_t(n)] = holder;
            GameObject* lock = rect("Lock", card, kStretch, Vec2(0), Vec2(0), false);
            image(lock, 0x0a1020, 0.82f);
            padlock(lock, Vec2(0, 20), 110);
            ls->levelsLock[size_t(n)] = lock;
            // Made after the lock so that it lies over the lock's shade. It is 224 × 76, from 6 to
            // 82 above the card's bottom edge, and covers most of the star band. It takes no
            // raycasts, so a tap on it counts as a tap on the card.
            GameObject* video = rect("WatchVideo", card, {{0, 0}, {1, 0}}, Vec2(0, 44), Vec2(-12, 76), false);
            image(video, kBlue);
            label(video, "Text", "\u25B6 WATCH\nTO OPEN", 22);
            ls->rewardObj[size_t(n)] = video;
        }
        // Added in loop order, so the index here is the view number.
        ls->LevelsView.push_back(v);
    }

    GameObject* play = iconButton("PlayButton", canvas, kBottom, Vec2(0, 80), Vec2(280, 110), kGo, "\u25B6", "PLAY", script, "LevelSelection",
                                  "StartBtn");
    ls->play = play->getComponent<Button>();
    ls->SecretThings = secretThings(canvas, script, "LevelSelection");

    // 0: a level further on than the next one.
    GameObject* locked = modal("LockedDialog", canvas, "LOCKED", Vec2(720, 420), kStop, script, "LevelSelection", "ControlsHandling",
                               Value(std::string("Cancel")));
    GameObject* box = boxOf(locked);
    padlock(box, Vec2(0, 60), 100);
    label(box, "Text", "FINISH THE LEVELS BEFORE IT\nTO DRIVE THIS ONE.", 30, kCentre, Vec2(0, -50), Vec2(660, 90));
    GameObject* ok = button("OkButton", box, kBottom, Vec2(0, 65), Vec2(260, 100), kGo, "OK", script, "LevelSelection", "ControlsHandling",
                            Value(std::string("Cancel")));
    // A second call on the same button: onClick appends, so "Cancel" stands in the list before
    // ShowAd.
    onClick(ok, script, "LevelSelection", "ShowAd");
    // 1: the video offer for the next level.
    GameObject* offer = modal("VideoDialog", canvas, "OPEN THE NEXT LEVEL", Vec2(720, 420), kBlue, script, "LevelSelection",
                              "ControlsHandling", Value(std::string("Cancel")));
    GameObject* obox = boxOf(offer);
    label(obox, "Icon", "\u25B6", 90, kCentre, Vec2(0, 60), Vec2(200, 110), TextAnchor::MiddleCenter, kGold)->wrap = false;
    label(obox, "Text", "WATCH A SHORT VIDEO TO PLAY IT NOW.", 30, kCentre, Vec2(0, -40), Vec2(660, 60));
    button("WatchButton", obox, kBottom, Vec2(0, 65), Vec2(300, 100), kGo, "WATCH", script, "LevelSelection", "ControlsHandling",
           Value(std::string("WatchVideo")));
    // The order is the dialogs' numbering, 0 for the locked notice and 1 for the video offer, so
    // new dialogs belong at the end.
    ls->dialogues = {locked, offer};
}

} // namespace levelgen
