#pragma once
// The introductions' behaviours: the skip button's start-up delay, the reset of the mode
// introductions, the operations the level introductions' animation events call, and the two kinds of
// introduction content: a camera fly-over along the loaded level's route, and a scripted mode
// introduction with camera shots over a small showcase set, titles and tips.
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Button;
class Camera;
class Text;
} // namespace engine

namespace game {

using namespace engine;

// Seconds of game time each introduction lasts; negative for levels and modes without one.
float levelIntroSeconds(int level);   // levels 0 to 49
float modeIntroSeconds(int mode);     // track modes 0 to 4
// The preference key that marks mode m's introduction as seen ("Mode0CutScene" ...).
std::string modeCutSceneKey(int mode);

// The level introduction's skip button cannot be pressed during its first seconds on screen.
class SkipBtnActivation : public Behaviour {
public:
    static constexpr float kDelay = 5.0f;
    Ref<Button> SkipBtn;

    void awake() override;      // the first time the button is shown
    void ActivateSkipBtn();     // delayed by kDelay; runs even if the button was hidden meanwhile
    static void reflect(TypeInfo<SkipBtnActivation>& t);
};

// Makes every mode introduction play again whenever its object is shown.
class CutSceneReset : public Behaviour {
public:
    void onEnable() override;
    static void reflect(TypeInfo<CutSceneReset>& t);
};

// Operations the level introductions' animation events call.
class AnimationControlScript : public Behaviour {
public:
    void ShowBlackLayer();
    void skipTuttorialFun();
    static void reflect(TypeInfo<AnimationControlScript>& t);
};

// The black layer shown when an introduction ends (and by track events) fades out by itself, so the
// picture behind it comes back; it hides its object once clear.
class BlackLayerFade : public Behaviour {
public:
    float hold = 0.15f;      // seconds fully black
    float duration = 0.6f;   // seconds of the fade, in real time (it also runs while the game is frozen)

    void onEnable() override;
    void update() override;
    static void reflect(TypeInfo<BlackLayerFade>& t);

private:
    float elapsed_ = 0;
};

// ---- the fly-over's geometry ----

// A route measured along its length: the camera's path over a level.
class FlyOverRoute {
public:
    FlyOverRoute() = default;
    explicit FlyOverRoute(std::vector<Vec3> points);
    bool empty() const { return points_.empty(); }
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    // The point `distance` metres from the start, clamped to the route.
    Vec3 at(float distance) const;
    const std::vector<Vec3>& points() const { return points_; }

private:
    std::vector<Vec3> points_;
    std::vector<float> cumulative_;   // distance from the first point to each point
};

// How an introduction of `total` seconds is split: the flight over the level's first stretch, then
// a closing shot that comes round the waiting vehicle to behind it.
struct FlyOverTiming {
    float flight = 0, closing = 0;
    static FlyOverTiming of(float total);
};

// The part of the route flown after `t` seconds of a `flight`-second flight: 0 to 1, easing in at the
// start and out at the finish, reaching 1 exactly at the flight's end.
float flyOverProgress(float t, float flight);

// A camera pose: where it is and the point it looks at.
struct CameraPose {
    Vec3 position{0}, target{0, 0, 1};
};

// The level introduction. When its object is shown it finds the level being played, its route (the
// level's "Waypoints") and start. Its camera flies the first stretch of the route backwards, from
// its far end to a point in front of the waiting vehicle, a little above the road and looking the way
// it flies (so the player sees what comes first, then the vehicle); then it comes round the vehicle
// to the chase camera's place behind it. The stretch is as long as the flight covers at
// `stretchSpeed`, within the route.
class LevelFlyOver : public Behaviour {
public:
    int level = -1;            // the level it introduces; -1: the current level
    Ref<engine::Camera> Cam;   // a child camera; the chase camera rig is hidden meanwhile
    static constexpr float kMinStretch = 120, kMaxStretch = 700;   // metres of route flown
    float height = 9;          // metres above the route
    float lookAhead = 32;      // metres along the route to the point looked at
    float stretchSpeed = 14;   // mean speed of the flight, metres a second
    float frontDistance = 18;  // where the flight ends: metres along the route from the start
    float chaseDistance = 8, chaseHeight = 3.2f;   // where the closing shot ends, behind the vehicle
    Ref<GameObject> TitleBox;  // shared level title shown during the first seconds
    Ref<Text> Title;
    float titleSeconds = 3.5f;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // The camera's pose `t` seconds into an introduction of `total` seconds over `route`, whose start
    // area is `start` facing `startForward`.
    CameraPose pose(float t, float total, const FlyOverRoute& route, Vec3 start, Vec3 startForward) const;
    // Metres of a route of `routeLength` that a flight of `flight` seconds covers.
    float stretchLength(float flight, float routeLength) const;
    const FlyOverRoute& route() const { return route_; }
    float elapsed() const { return elapsed_; }
    float total() const { return total_; }

    static void reflect(TypeInfo<LevelFlyOver>& t);

private:
    void findLevel();
    void place();

    FlyOverRoute route_;
    Vec3 start_{0}, startForward_{0, 0, 1};
    float elapsed_ = 0, total_ = 0;
    bool ready_ = false;
};

// ---- the mode introduction ----

// The scripted introduction of a track mode: a showcase set in the mode's colours (built from a few
// numbers the first time it is shown), a model car lapping its road, camera shots that change every
// few seconds, the mode's title at the start and tips after it. It only ever touches its own objects
// and the shared overlay, so ending it at any moment (hiding its object) leaves nothing behind.
class ModeIntroduction : public Behaviour {
public:
    static constexpr float kShotSeconds = 6.5f;
    static constexpr float kTitleSeconds = 6.0f;
    static constexpr float kTipSeconds = 5.5f;

    int mode = 0;
    Ref<engine::Camera> Cam;
    Ref<GameObject> Overlay;        // letterbox, texts and the skip-by-video button; shown while playing
    Ref<Text> Title, Subtitle, Tip;
    Ref<GameObject> TipBox;         // the backing of the tip, shown with it (may be empty)
    Vec3 setOffset{0, 400, 6000};   // where the showcase set stands, away from every level

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // The introduction's texts for `t` seconds in (the title, then tips one after another).
    static std::string titleOf(int mode);
    static std::string subtitleOf(int mode);
    static const std::vector<std::string>& tipsOf(int mode);
    std::string tipAt(float t) const;
    bool titleShownAt(float t) const;
    int shotAt(float t) const { return int(t / kShotSeconds); }
    // The model car's place on the showcase road, in the set's space.
    Vec3 carAt(float t) const;
    Vec3 carForwardAt(float t) const;
    CameraPose shotPose(float t) const;   // in the set's space
    float elapsed() const { return elapsed_; }

    static void reflect(TypeInfo<ModeIntroduction>& t);

private:
    void buildSet();
    void place();
    void showTexts();

    Ref<GameObject> set_, car_;
    float elapsed_ = 0;
};

} // namespace game
