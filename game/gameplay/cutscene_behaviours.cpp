/*
 * Runs the introductions shown before play and the helpers around them: the skip button, the black
 * fade and the reset of the cutscene flags. The two introductions work alike: onEnable() zeroes a
 * clock and prepares the scene, then each update() advances the clock and computes the camera pose
 * from it. Poses depend on the elapsed time and the prepared scene, not on the previous frame, so
 * frame rate does not bend the path. LevelFlyOver flies over the real level's waypoints, while
 * ModeIntroduction builds its own small set and drives a model car round it.
 */
#include "game/gameplay/cutscene_behaviours.hpp"

#include <algorithm>
#include <cmath>

#include "engine/io/assets.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/common/numbering.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/gameplay/register.hpp"
#include "game/progress/data_storage.hpp"
#include "game/track/spline_tweener.hpp"

namespace game {

namespace {

// Seconds of introduction per level, indexed by mode * 10 + level within the mode; index 38, the
// ninth stunt level, gives 57.
constexpr float kLevelIntro[50] = {
    16,   17.5f, 31.5f, 34.5f, 32,    41.5f, 22.5f, 32,    18,    14.5f,   // ramp
    18.8f, 19.5f, 24.5f, 19.8f, 14.5f, 24.5f, 21.8f, 21.7f, 25.8f, 18.7f,  // dragon
    16.7f, 21.8f, 23.7f, 23.6f, 30.8f, 19.5f, 32,    24.7f, 28.7f, 20.7f,  // jungle
    16,   18.7f, 25.5f, 31.5f, 29.5f, 32,    33.7f, 32.5f, 57,    53,      // stunt
    13.6f, 15,   19.6f, 22.6f, 31.5f, 28.4f, 32.6f, 23.6f, 37.6f, 26,     // sci-fi
};
// Seconds per mode, in the same order as kModeNames and kLooks; the three tables must be kept in
// step.
constexpr float kModeIntro[5] = {62, 42, 49.5f, 51, 65};
const char* const kModeNames[5] = {"RAMP", "DRAGON", "JUNGLE", "STUNT", "SCI-FI"};

void hide(std::string_view name) {
    if (GameObject* g = GameObject::find(name)) g->setActive(false);
}

// The camera looks from `pose.position` at `pose.target`; a degenerate pose keeps the old rotation.
void apply(Transform& cam, const CameraPose& pose) {
    // The position is applied even when the rotation is not; normalizing a near-zero direction
    // would give an unusable rotation.
    cam.setPosition(pose.position);
    const Vec3 d = pose.target - pose.position;
    if (glm::length(d) > 1e-4f) cam.setRotation(quatLookRotation(glm::normalize(d)));
}

} // namespace

// An index outside the table gives -1, which callers must treat as "no introduction"; findLevel()
// turns it into 0.
float levelIntroSeconds(int level) { return level >= 0 && level < 50 ? kLevelIntro[level] : -1.0f; }
float modeIntroSeconds(int mode) { return mode >= 0 && mode < 5 ? kModeIntro[mode] : -1.0f; }
// Builds the preference key of a mode, "Mode3CutScene" for mode 3. CutSceneReset writes through
// the same function, so the spelling lives in one place.
std::string modeCutSceneKey(int mode) { return "Mode" + std::to_string(mode) + "CutScene"; }

// ---- SkipBtnActivation ----

void SkipBtnActivation::awake() {
    if (!SkipBtn) return;
    SkipBtn->setInteractable(false);
    // The delayed call goes by name, so this string has to stay the same as the one registered in
    // reflect().
    invoke("ActivateSkipBtn", kDelay);
}

void SkipBtnActivation::ActivateSkipBtn() {
    // Checked again because the button may have gone during the delay.
    if (SkipBtn) SkipBtn->setInteractable(true);
}

void SkipBtnActivation::reflect(TypeInfo<SkipBtnActivation>& t) {
    t.field("SkipBtn", &SkipBtnActivation::SkipBtn).method("ActivateSkipBtn", &SkipBtnActivation::ActivateSkipBtn);
}

// ---- CutSceneReset ----

void CutSceneReset::onEnable() {
    PreferenceStore* prefs = PreferenceStore::current();
    if (!prefs) return;
    // Writes 0 for the five modes each time the object is enabled, not just the first time.
    for (int m = 0; m < 5; ++m) prefs->setInt(modeCutSceneKey(m), 0);
}

void CutSceneReset::reflect(TypeInfo<CutSceneReset>&) {}

// ---- AnimationControlScript ----

void AnimationControlScript::ShowBlackLayer() {
    MainScript* ms = MainScript::Instance();
    if (ms && ms->fadeLayer) ms->fadeLayer->setActive(true);
}

// Ends the introduction of the current level early. The first block applies to Ramp mode alone,
// but the blocks for levels 1 and 2 test only the level number, so they run in any mode and also
// after the Ramp block.
void AnimationControlScript::skipTuttorialFun() {
    MainScript* ms = MainScript::Instance();
    if (!ms) return;
    const int level = DataStorage::current_level();
    if (DataStorage::Current_Mode() == Mode::Ramp) {
        // The level is checked against the list's size before indexing, since the list may hold
        // fewer entries than there are levels.
        if (level >= 0 && size_t(level) < ms->startingAnim.size() && ms->startingAnim[size_t(level)])
            ms->startingAnim[size_t(level)]->setActive(false);
        if (level == 5 || level == 2)
            for (const char* n : {"talkPlayer1", "talkPlayer2", "talkPlayer3"}) hide(n);
        if (level == 2) hide("talkPlayer4");
        DataStorage::ResetAll();
    }
    if (level == 1) {
        // When animatedPlan is found this path returns early: the plan is hidden only if the
        // player's vehicle is already shown, and dummyCar and AnimClipCamera are left untouched.
        if (GameObject* plan = GameObject::find("animatedPlan")) {
            if (plan->activeSelf() && shown(ms->Player)) plan->setActive(false);
            DataStorage::ResetAll();
            return;
        }
        if (ms->Player) ms->Player->setActive(true);
        hide("dummyCar");
        hide("AnimClipCamera");
        DataStorage::ResetAll();
    }
    if (level == 2) {
        GameObject* plan = GameObject::find("animatedPlan");
        // Both branches end with the plan hidden and the player's vehicle active; the second also
        // covers a plan that was not found.
        if (shown(ms->Player) && plan && plan->activeSelf()) {
            plan->setActive(false);
        } else {
            if (plan) plan->setActive(false);
            if (ms->Player) ms->Player->setActive(true);
        }
        DataStorage::ResetAll();
    }
}

void AnimationControlScript::reflect(TypeInfo<AnimationControlScript>& t) {
    t.method("ShowBlackLayer", &AnimationControlScript::ShowBlackLayer)
        .method("skipTuttorialFun", &AnimationControlScript::skipTuttorialFun);
}

// ---- BlackLayerFade ----

void BlackLayerFade::onEnable() {
    // Restarting the clock and the opacity here lets the same layer be shown again after update()
    // has switched it off.
    elapsed_ = 0;
    if (auto* g = getComponent<Graphic>()) g->color.a = 1;
}

void BlackLayerFade::update() {
    // Unscaled time keeps the fade running while the game's time scale is 0.
    elapsed_ += Time::unscaledDeltaTime();
    // Stays 0 during the hold, then rises to 1 over the duration. With hold 1 and duration 2, two
    // seconds in gives u = 0.5 and half opacity. A duration of 0 or less skips the hold as well
    // and ends the fade on the first update.
    const float u = duration > 0 ? std::clamp((elapsed_ - hold) / duration, 0.0f, 1.0f) : 1.0f;
    if (auto* g = getComponent<Graphic>()) g->color.a = 1.0f - u;
    if (u >= 1.0f) gameObject().setActive(false);
}

void BlackLayerFade::reflect(TypeInfo<BlackLayerFade>& t) {
    t.field("hold", &BlackLayerFade::hold).field("duration", &BlackLayerFade::duration);
}

// ---- fly-over geometry ----

FlyOverRoute::FlyOverRoute(std::vector<Vec3> points) {
    for (const Vec3& p : points) {
        // Coinciding points (a start on its first waypoint) would make a zero-length leg.
        if (!points_.empty() && glm::length(p - points_.back()) < 1e-3f) continue;
        // cumulative_ runs parallel to points_ and holds the distance from the first point to each
        // one, so points at 0, 10 and 30 along a line give {0, 10, 30}.
        cumulative_.push_back(points_.empty() ? 0.0f : cumulative_.back() + glm::length(p - points_.back()));
        points_.push_back(p);
    }
}

// Position at a distance along the route. Distances outside the route are held at its ends, and an
// empty route gives the origin.
Vec3 FlyOverRoute::at(float distance) const {
    if (points_.empty()) return Vec3(0);
    if (distance <= 0 || points_.size() == 1) return points_.front();
    if (distance >= length()) return points_.back();
    // upper_bound finds the first point lying beyond the distance, so the leg that ends there has
    // a length above zero and the division is defined. With {0, 10, 30} and distance 15, i is 2,
    // the leg is 20 and the result lies a quarter of the way along it.
    const size_t i = size_t(std::upper_bound(cumulative_.begin(), cumulative_.end(), distance) - cumulative_.begin());
    const float leg = cumulative_[i] - cumulative_[i - 1];
    return glm::mix(points_[i - 1], points_[i], (distance - cumulative_[i - 1]) / leg);
}

FlyOverTiming FlyOverTiming::of(float total) {
    FlyOverTiming t;
    if (total <= 0) return t;
    // The closing shot takes a fifth of the time, held between 2.5 and 6 seconds but never more
    // than half the total. 20 s splits into 16 + 4, 57 s into 51 + 6, and 4 s into 2 + 2.
    t.closing = std::min(std::clamp(total * 0.2f, 2.5f, 6.0f), total * 0.5f);
    t.flight = total - t.closing;
    return t;
}

// Eases from 0 to 1 along half a cosine wave, so motion starts and stops with no speed: a quarter
// of the time covers about 0.15 of the way. A flight without length counts as finished.
float flyOverProgress(float t, float flight) {
    if (flight <= 0) return 1.0f;
    const float u = std::clamp(t / flight, 0.0f, 1.0f);
    return 0.5f - 0.5f * std::cos(kPi * u);
}

// ---- LevelFlyOver ----

void LevelFlyOver::onEnable() {
    elapsed_ = 0;
    // Has to come first: it sets total_, on which the title and the signal below depend, and the
    // route that place() reads.
    findLevel();
    if (TitleBox) TitleBox->setActive(total_ > 0);
    place();
    // The level's own introduction pieces (a plane flown along its path) start with the shots.
    if (total_ > 0) SplineTweener::startCutScene.invoke();
}

void LevelFlyOver::onDisable() {
    // The introduction can be switched off before titleSeconds have passed, and then update() no
    // longer gets to hide the title.
    if (TitleBox) TitleBox->setActive(false);
}

void LevelFlyOver::update() {
    elapsed_ += Time::deltaTime();
    place();
    if (elapsed_ >= titleSeconds && TitleBox && TitleBox->activeSelf()) TitleBox->setActive(false);
}

void LevelFlyOver::findLevel() {
    // A level set on the object takes precedence; a negative one means the level being played.
    const int lv = level >= 0 ? level : DataStorage::current_level();
    total_ = std::max(levelIntroSeconds(lv), 0.0f);
    route_ = FlyOverRoute();
    // Cleared before the early returns below, so that a level that cannot be found leaves the
    // camera where it is instead of flying the previous route.
    ready_ = false;
    // Ten levels per mode: 23 / 10 picks JUNGLE and 23 % 10 + 1 gives level 4.
    if (Title && lv >= 0 && lv < 50) Title->text = std::string(kModeNames[lv / 10]) + "  LEVEL " + std::to_string(lv % 10 + 1);

    MainScript* ms = MainScript::Instance();
    if (!ms) return;
    GameObject* levelObj = nullptr;
    Transform* start = nullptr;
    if (lv >= 0 && size_t(lv) < ms->GameThings.size()) {
        levelObj = ms->GameThings[size_t(lv)].Obj.get();
        start = ms->GameThings[size_t(lv)].StartingPosition.get();
    }
    // Without an entry of its own in GameThings, the level is taken to be the first child of
    // LevelsParent.
    if (!levelObj && ms->LevelsParent && ms->LevelsParent->transform().childCount() > 0)
        levelObj = &ms->LevelsParent->transform().child(0)->gameObject();
    if (!levelObj) return;
    if (!start)
        levelObj->visit([&](GameObject& g) {
            if (g.name() != "StartPosition") return false;
            start = &g.transform();
            return true;
        });

    WaypointContainer* wc = nullptr;
    if (Transform* w = levelObj->transform().find("Waypoints")) wc = w->gameObject().getComponent<WaypointContainer>();
    if (!wc) wc = levelObj->getComponentInChildren<WaypointContainer>(true);

    std::vector<Vec3> pts;
    // The start goes in first, so distance 0 on the route is the waiting vehicle; pose() relies on
    // this when it flies back towards small distances.
    if (start) pts.push_back(start->position());
    if (wc)
        for (Transform* p : wc->waypoints()) pts.push_back(p->position());
    FlyOverRoute route(std::move(pts));
    // With no start position, at least two waypoints are needed: the first then serves as the
    // start and the second gives the direction.
    if (route.points().empty() || (!start && route.points().size() < 2)) return;
    // A route of one point has nowhere to fly: the introduction is then the start area alone.
    if (route.points().size() >= 2) route_ = std::move(route);
    start_ = start ? start->position() : route_.points().front();
    if (start) {
        startForward_ = start->forward();
    } else if (route_.points().size() > 1) {
        startForward_ = glm::normalize(route_.points()[1] - route_.points()[0]);
    }
    // Set last, once the start and its direction are both known.
    ready_ = true;
}

float LevelFlyOver::stretchLength(float flight, float routeLength) const {
    // The flight covers what stretchSpeed allows in the time, within the fixed limits, but a route
    // shorter than that always wins, even below kMinStretch.
    return std::min(routeLength, std::clamp(flight * stretchSpeed, kMinStretch, kMaxStretch));
}

// Computes the camera for time t from the arguments and the tuning fields alone, without changing
// the object. Times past the total keep the final pose, because the progress stops at 1.
CameraPose LevelFlyOver::pose(float t, float total, const FlyOverRoute& route, Vec3 start, Vec3 startForward) const {
    const FlyOverTiming timing = FlyOverTiming::of(total);
    const Vec3 up(0, 1, 0);
    // The direction is flattened to the ground so the closing circle stays level on a sloping
    // start. A start facing straight up or down falls back to +z, which also keeps the cross
    // product for side from being zero.
    Vec3 ahead = startForward;
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    const Vec3 side = glm::normalize(glm::cross(up, ahead));

    // The flight: from the far end of the level's first stretch back along the road towards the
    // waiting vehicle, looking the way it flies, down to a point in front of the vehicle.
    const float stretch = route.empty() ? 0.0f : stretchLength(timing.flight, route.length());
    // The stretch must reach more than one unit beyond the point where the flight ends; otherwise
    // the closing shot fills the whole time.
    const bool flies = stretch > frontDistance + 1.0f;
    auto flightPose = [&](float along) {
        CameraPose p;
        p.position = route.at(along) + up * height;
        // Distances shrink during the flight, so looking ahead means a smaller distance, held at
        // the start of the route.
        p.target = route.at(std::max(along - lookAhead, 0.0f)) + up * 1.0f;
        if (glm::length(p.target - p.position) < 1e-3f) p.target = p.position - ahead;
        return p;
    };
    if (flies && t < timing.flight) {
        // Runs from the full stretch at t = 0 down to frontDistance, the same distance the closing
        // shot starts from, so there is no jump between the two.
        const float along = stretch - flyOverProgress(t, timing.flight) * (stretch - frontDistance);
        return flightPose(along);
    }

    // The closing shot: from where the flight ended (in front of the vehicle) round one side of it,
    // drawing in, to the chase camera's place behind it, looking on along the road.
    const CameraPose from = flies ? flightPose(frontDistance) : CameraPose{start + ahead * frontDistance + up * height, start + up};
    // The start of the closing shot in polar form around the vehicle: radius r0 and angle a0 on
    // the ground, with the height kept apart in rel.y.
    const Vec3 rel = from.position - start;
    const float r0 = glm::length(Vec2(glm::dot(rel, ahead), glm::dot(rel, side)));
    const float a0 = std::atan2(glm::dot(rel, side), glm::dot(rel, ahead));   // 0: straight ahead of the vehicle
    const float a1 = a0 >= 0 ? kPi : -kPi;                                      // behind it, the short way round
    const float closing = flies ? timing.closing : total;
    // If there is no flight and the total is 0, this is 1 at once and the camera sits at its final
    // place.
    const float u = flyOverProgress(flies ? t - timing.flight : t, closing);
    // Angle, radius and height move together. With a0 = 0, r0 = 20 and chaseDistance = 8, halfway
    // gives a quarter turn at radius 14, beside the vehicle; the end is a half turn at radius 8,
    // directly behind it.
    const float a = a0 + (a1 - a0) * u;
    const float r = r0 + (chaseDistance - r0) * u;
    CameraPose p;
    p.position = start + (ahead * std::cos(a) + side * std::sin(a)) * r + up * (rel.y + (chaseHeight - rel.y) * u);
    p.target = glm::mix(from.target, start + up * 1.0f + ahead * 6.0f, u);
    return p;
}

void LevelFlyOver::place() {
    // Without a camera or a usable level nothing is moved, though the clock and the title still
    // run.
    if (!Cam || !ready_) return;
    apply(Cam->transform(), pose(elapsed_, total_, route_, start_, startForward_));
}

void LevelFlyOver::reflect(TypeInfo<LevelFlyOver>& t) {
    t.field("level", &LevelFlyOver::level)
        .field("Cam", &LevelFlyOver::Cam)
        .field("height", &LevelFlyOver::height)
        .field("lookAhead", &LevelFlyOver::lookAhead)
        .field("stretchSpeed", &LevelFlyOver::stretchSpeed)
        .field("frontDistance", &LevelFlyOver::frontDistance)
        .field("chaseDistance", &LevelFlyOver::chaseDistance)
        .field("chaseHeight", &LevelFlyOver::chaseHeight)
        .field("TitleBox", &LevelFlyOver::TitleBox)
        .field("Title", &LevelFlyOver::Title)
        .field("titleSeconds", &LevelFlyOver::titleSeconds)
        .property("elapsed", &LevelFlyOver::elapsed)
        .property("total", &LevelFlyOver::total);
}

// ---- ModeIntroduction ----

namespace {

// The showcase set of each mode: colours of the ground, the road, the scenery and the model car,
// and the scenery's shape.
struct SetLook {
    // The colours are material asset paths that piece() looks up; the shape is a mesh name placed
    // after "Meshes/".
    const char* ground;
    const char* road;
    const char* sceneryA;
    const char* sceneryB;
    const char* car;
    const char* shape;
    // Base height; buildSet() scales it by 0.5 to 1.25 for the single pieces.
    float sceneryHeight;
};
const SetLook kLooks[5] = {
    {"Colors/3a4654", "Materials/CityTrack", "Colors/5a6a84", "Colors/9aa8bc", "Colors/ff8a1a", "box", 70},
    {"Colors/1a0c0c", "Materials/CityTrack", "Colors/2a1414", "Glow/ff5a10", "Colors/e0284a", "box", 40},
    {"Colors/2a5a20", "Materials/JungleRoad", "Colors/1e7a32", "Colors/5ab43a", "Colors/ffd23a", "sphere", 26},
    {"Colors/c8783a", "Materials/StuntRoad", "Colors/a0522d", "Colors/e0a060", "Colors/1a8cff", "box", 30},
    {"Colors/0c0c1e", "Materials/ScifiRoad", "Glow/28f0ff", "Glow/ff3ad0", "Colors/e8e8f0", "cylinder", 55},
};

constexpr int kRoadSegments = 28;
constexpr float kLapSeconds = 15.0f;

// The showcase road: a rolling oval around the set's centre; u in [0, 1) is one lap.
Vec3 roadAt(float u) {
    // Height swings between 4 and 14, twice per lap: u = 0 gives (70, 9, 0) and u = 1/8 is a crest
    // at 14. u = 1 meets u = 0 again, which lets the last road segment close the oval.
    const float a = 2 * kPi * u;
    return Vec3(70 * std::cos(a), 9 + 5 * std::sin(2 * a), 42 * std::sin(a));
}

template <class T>
std::shared_ptr<T> find(const std::string& path) {
    std::string err;
    // Gives null when the asset is not found or is of another type; the error text is dropped.
    return std::dynamic_pointer_cast<T>(Assets::resolve(path, T::kAssetType, err));
}

GameObject* piece(GameObject* parent, const char* name, Vec3 pos, Quat rot, Vec3 size, const char* mat, const char* shape) {
    auto mesh = find<Mesh>(std::string("Meshes/") + shape);
    auto material = find<Material>(mat);
    // Assets are checked before the object is created, so a missing one leaves out that piece and
    // no empty object.
    if (!mesh || !material) return nullptr;
    GameObject* g = GameObject::create(name, &parent->transform());
    g->transform().setLocalPosition(pos);
    g->transform().setLocalRotation(rot);
    g->transform().setLocalScale(size);
    g->addComponent<MeshFilter>()->mesh = mesh;
    g->addComponent<MeshRenderer>()->setSharedMaterial(material);
    return g;
}

} // namespace

std::string ModeIntroduction::titleOf(int mode) {
    return mode >= 0 && mode < 5 ? std::string(kModeNames[mode]) + " MODE" : std::string();
}

std::string ModeIntroduction::subtitleOf(int mode) {
    static const char* const subs[5] = {"Sky-high ramps above the city", "Ride through the dragon's lair",
                                        "Wild tracks over the jungle", "Giant jumps, loops and kickers",
                                        "Neon tracks among the stars"};
    return mode >= 0 && mode < 5 ? subs[mode] : "";
}

const std::vector<std::string>& ModeIntroduction::tipsOf(int mode) {
    static const std::vector<std::string> tips[5] = {
        {"Hold GO and keep your speed up before every ramp", "Tap BRAKE before sharp turns: a fall costs time",
         "Grab the coins on the way for extra cash", "Fire the NOS on long straights to clear the big gaps",
         "Finish within the time limit to open the next level"},
        {"Dragon tracks twist through the lair: brake early", "No nitro in the lair: keep your momentum",
         "Watch out for fire and falling rocks", "Checkpoints bring you back after a fall",
         "Land straight after a jump to keep your speed"},
        {"Wooden planks are narrow: steer gently", "Logs and vines swing across the road: time your run",
         "Land straight after a jump to keep your speed", "Fallen off? A video puts you back at the last checkpoint",
         "Coins hide along the jungle paths"},
        {"Hit the kickers at full speed to make the landing", "Fire the NOS before a loop",
         "The HAND brake swings you round tight corners", "Every stunt track ends with a giant jump",
         "Upgrade your vehicle in the garage for the big gaps"},
        {"Follow the neon lights to the finish", "Moving platforms: wait until they line up",
         "Boosters fling you across the gaps", "Keep an eye on the timer in the top left",
         "Finish fast to open the next world"},
    };
    // The function returns a reference, so an unknown mode needs an empty list that outlives the
    // call.
    static const std::vector<std::string> none;
    return mode >= 0 && mode < 5 ? tips[mode] : none;
}

bool ModeIntroduction::titleShownAt(float t) const {
    const float total = modeIntroSeconds(mode);
    // The title shows at the beginning and again in the last 4 seconds, from 58 s on in mode 0. An
    // unknown mode has a total of -1 and gets the beginning only.
    return t < kTitleSeconds || (total > 0 && t >= total - 4.0f);
}

std::string ModeIntroduction::tipAt(float t) const {
    const auto& tips = tipsOf(mode);
    if (tips.empty() || titleShownAt(t)) return "";
    // The title check above guarantees t is at least kTitleSeconds, so the index cannot be
    // negative. The remainder starts the list over once all tips have been shown.
    return tips[size_t((t - kTitleSeconds) / kTipSeconds) % tips.size()];
}

Vec3 ModeIntroduction::carAt(float t) const {
    // Only the fraction of the lap counts: at t = 20 the car is a third of the way round its
    // second lap. The extra unit lifts it above the road's centre line.
    return roadAt(std::fmod(t / kLapSeconds, 1.0f)) + Vec3(0, 1.0f, 0);
}

Vec3 ModeIntroduction::carForwardAt(float t) const {
    // The heading is taken from where the car will be 0.05 s later, so it follows both bends and
    // slopes.
    const Vec3 d = carAt(t + 0.05f) - carAt(t);
    return glm::length(d) > 1e-5f ? glm::normalize(d) : Vec3(0, 0, 1);
}

// Returns a pose in the set's own coordinates; place() moves it to where the set stands.
CameraPose ModeIntroduction::shotPose(float t) const {
    const int shot = shotAt(t);
    const float p = (t - float(shot) * kShotSeconds) / kShotSeconds;   // 0..1 through the shot
    const Vec3 up(0, 1, 0), c = carAt(t), f = carForwardAt(t);
    // The tiny offset keeps the vector from being zero if the car were ever to point straight up.
    const Vec3 r = glm::normalize(glm::cross(up, f) + Vec3(1e-6f, 0, 0));
    // The first shot sets the scene; the rest cycle through five framings of the car.
    const int kind = shot == 0 ? 0 : 1 + (shot - 1 + mode) % 5;
    CameraPose pose;
    switch (kind) {
    case 0: {   // establishing: a high circle around the set, coming down
        const float a = 0.4f * float(mode) + 0.8f * p;
        // The last factor shrinks radius and height together: the radius goes from 150 to 127.5
        // and the height from 70 to 38.25.
        pose.position = Vec3(150 * std::cos(a), 70 - 25 * p, 150 * std::sin(a)) * (1.0f - 0.15f * p);
        pose.target = Vec3(0, 8, 0);
        break;
    }
    case 1:   // chase
        pose.position = c - f * 14.0f + up * 5.0f;
        pose.target = c + f * 10.0f;
        break;
    case 2:   // side tracking
        // Drifts from 4 units behind the car to 4 ahead of it during the shot.
        pose.position = c + r * 12.0f + up * 2.0f + f * (-4.0f + 8.0f * p);
        pose.target = c;
        break;
    case 3:   // low, ahead of the car
        pose.position = c + f * 16.0f + up * 1.5f;
        pose.target = c + up * 1.0f;
        break;
    case 4:   // overhead
        pose.position = c + up * 40.0f - f * 8.0f;
        pose.target = c + f * 4.0f;
        break;
    default: {   // a close circle around the car
        // Covers 0.35 of a turn, 126 degrees, beginning in front of the car.
        const float a = 2 * kPi * 0.35f * p;
        pose.position = c + (f * std::cos(a) + r * std::sin(a)) * 11.0f + up * 4.0f;
        pose.target = c;
        break;
    }
    }
    return pose;
}

void ModeIntroduction::buildSet() {
    // A mode outside the table gets the nearest set rather than reading past the end.
    const SetLook& look = kLooks[std::clamp(mode, 0, 4)];
    GameObject* set = GameObject::create("Set", &transform());
    set->transform().setLocalPosition(setOffset);
    set_ = set;
    piece(set, "Ground", Vec3(0, -0.5f, 0), Quat(1, 0, 0, 0), Vec3(600, 1, 600), look.ground, "box");
    for (int i = 0; i < kRoadSegments; ++i) {
        const Vec3 a = roadAt(float(i) / kRoadSegments), b = roadAt(float(i + 1) / kRoadSegments);
        const Vec3 mid = 0.5f * (a + b);
        // Each segment is a straight box between two points of the oval; the extra 0.6 of length
        // overlaps its neighbours and covers the gaps at the bends.
        piece(set, "Road", mid, quatLookRotation(glm::normalize(b - a)), Vec3(10, 0.8f, glm::length(b - a) + 0.6f), look.road,
              "box");
        // Every second segment gets a pillar. Its centre and height are chosen so that a one-unit
        // cylinder ends at mid.y - 0.4, the underside of the 0.8 thick road.
        if (i % 2 == 0) piece(set, "Pillar", Vec3(mid.x, mid.y * 0.5f - 0.4f, mid.z), Quat(1, 0, 0, 0), Vec3(1.6f, mid.y, 1.6f),
                              look.sceneryA, "cylinder");
    }
    // Scenery in a ring outside the road, sized from a fixed pattern so every run looks the same.
    for (int i = 0; i < 14; ++i) {
        // The remainders vary angle, radius, height and width without random numbers. For i = 2 in
        // mode 0 the angle is 3/14 of a turn, the radius 175, the height 70 and the width 14.
        // Piece 3 has the same angle but stands at radius 115.
        const float a = 2 * kPi * (float(i) + 0.5f * float(i % 3)) / 14.0f;
        const float radius = 115.0f + 30.0f * float((i * 7) % 3);
        const float h = look.sceneryHeight * (0.5f + 0.25f * float((i * 5) % 4));
        const float w = std::string(look.shape) == "sphere" ? h * 0.8f : 8.0f + float((i * 3) % 4) * 3.0f;
        piece(set, "Scenery", Vec3(radius * std::cos(a), h * 0.5f, radius * std::sin(a)), Quat(1, 0, 0, 0), Vec3(w, h, w),
              i % 2 ? look.sceneryB : look.sceneryA, look.shape);
    }
    GameObject* car = GameObject::create("Car", &set->transform());
    car_ = car;
    piece(car, "Body", Vec3(0, 0.55f, 0), Quat(1, 0, 0, 0), Vec3(2.2f, 0.9f, 4.4f), look.car, "box");
    piece(car, "Cabin", Vec3(0, 1.3f, -0.3f), Quat(1, 0, 0, 0), Vec3(1.8f, 0.7f, 2.0f), "Materials/Glass", "box");
    // Turns the cylinder's axis from upright to sideways, so it lies across the car like an axle.
    const Quat wheel = quatFromEuler(Vec3(0, 0, 90));
    for (int i = 0; i < 4; ++i)
        piece(car, "Wheel", Vec3(i % 2 ? 1.15f : -1.15f, 0.1f, i < 2 ? 1.4f : -1.4f), wheel, Vec3(0.9f, 0.4f, 0.9f),
              "Materials/Tyre", "cylinder");
}

void ModeIntroduction::onEnable() {
    elapsed_ = 0;
    // The set is built once and kept, so enabling again reuses it, and a mode changed afterwards
    // does not alter its look. It has to exist before place() runs.
    if (!set_) buildSet();
    if (Overlay) Overlay->setActive(true);
    showTexts();
    place();
}

void ModeIntroduction::onDisable() {
    if (Overlay) Overlay->setActive(false);
}

void ModeIntroduction::update() {
    elapsed_ += Time::deltaTime();
    showTexts();
    place();
}

void ModeIntroduction::showTexts() {
    const float total = modeIntroSeconds(mode);
    const bool title = titleShownAt(elapsed_);
    // The same 4 seconds as in titleShownAt(); if they differed, "GET READY!" would not match the
    // time the title returns.
    const bool closing = total > 0 && elapsed_ >= total - 4.0f;
    if (Title) {
        Title->text = titleOf(mode);
        Title->gameObject().setActive(title);
    }
    if (Subtitle) {
        Subtitle->text = closing ? "GET READY!" : subtitleOf(mode);
        Subtitle->gameObject().setActive(title);
    }
    if (Tip) {
        Tip->text = tipAt(elapsed_);
        // tipAt() returns an empty text while the title shows, so the tip and its box disappear by
        // themselves.
        Tip->gameObject().setActive(!Tip->text.empty());
        if (TipBox) TipBox->setActive(!Tip->text.empty());
    }
}

void ModeIntroduction::place() {
    if (!set_) return;
    const Vec3 origin = set_->transform().position();
    if (car_) {
        // The car is a child of the set and takes local coordinates, whereas the camera is placed
        // in the world and needs the origin added. Only the set's position is added, so the shots
        // count on a set that is neither rotated nor scaled.
        car_->transform().setLocalPosition(carAt(elapsed_));
        car_->transform().setLocalRotation(quatLookRotation(carForwardAt(elapsed_)));
    }
    if (Cam) {
        CameraPose p = shotPose(elapsed_);
        p.position += origin;
        p.target += origin;
        apply(Cam->transform(), p);
    }
}

void ModeIntroduction::reflect(TypeInfo<ModeIntroduction>& t) {
    t.field("mode", &ModeIntroduction::mode)
        .field("Cam", &ModeIntroduction::Cam)
        .field("Overlay", &ModeIntroduction::Overlay)
        .field("Title", &ModeIntroduction::Title)
        .field("Subtitle", &ModeIntroduction::Subtitle)
        .field("Tip", &ModeIntroduction::Tip)
        .field("TipBox", &ModeIntroduction::TipBox)
        .field("setOffset", &ModeIntroduction::setOffset)
        .property("elapsed", &ModeIntroduction::elapsed);
}

void registerCutsceneTypes() {
    Reflection::registerClass<SkipBtnActivation, Behaviour>("SkipBtnActivation");
    Reflection::registerClass<CutSceneReset, Behaviour>("CutSceneReset");
    Reflection::registerClass<AnimationControlScript, Behaviour>("AnimationControlScript");
    Reflection::registerClass<BlackLayerFade, Behaviour>("BlackLayerFade");
    Reflection::registerClass<LevelFlyOver, Behaviour>("LevelFlyOver");
    Reflection::registerClass<ModeIntroduction, Behaviour>("ModeIntroduction");
}

} // namespace game
