#pragma once
// What the track's objects, the modes and the sound need of the running level, without the whole
// gameplay controller: the vehicles and the camera, the level table, the heads-up pieces and sounds
// they drive, the run flags they set, and the entry points of completion, falls, jumps and offers.
// The gameplay controller (`MainScript`, game/gameplay) is the one implementation; its scene fills
// these fields like its own. Keeping this narrow is what lets track/ and modes/ sit below gameplay/.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Animator;
class AudioSource;
class Button;
class ChaseCamera;
class Image;
class ParticleSystem;
class Sprite;
class Text;
class VehicleController;
} // namespace engine

namespace game {

using namespace engine;

// One entry per absolute level number.
struct LevelData {
    static constexpr const char* recordName = "LevelData";
    std::string Name;                 // a label only
    int Time = 0;                     // seconds allowed
    Ref<Transform> StartingPosition;  // replaced at load by the level's "StartPosition"
    int RewardCash = 0;
    Ref<GameObject> Obj;              // the level object once loaded
    static void reflect(TypeInfo<LevelData>& t);
};

// The heads-up display and the panels of the gameplay scene.
struct UIObj {
    static constexpr const char* recordName = "UIObj";
    Ref<GameObject> GamePlayScreen, MainCavas, PauseScreen, MultiPlayerCompScreen, LevelCompleteScreen,
        AllLevelComplete, LevelFailScreen, RateUsScreen, WatchVideoScreen, ReSpawnByVideoScreen, HealthVideo,
        helpPanel, ParkingUI, canvas2, StuntModeComplete, ResumeCount, ObjectivePanel, ProgressBar, TryVehicle,
        SurpriseLevelComplete;
    std::vector<Ref<GameObject>> failGuid;   // hints for "Time Up", "Low Health", "On Fall"
    int UIsignalNo = 0;
    Ref<Image> HealthBar, SpeedBar;
    Ref<Text> TimeText, LCTimeText, CashText, TotalCash;
    Ref<GameObject> DoubleReward;
    std::vector<Ref<Button>> VehicleInput;   // touch screen, steering wheel, tilt
    static void reflect(TypeInfo<UIObj>& t);
};

class RunContext : public Behaviour {
public:
    // The running gameplay controller, or null (a level loaded alone in the validator or the viewer).
    // Without one the lookup walks every object, so per-frame callers keep a RunLink instead.
    static RunContext* current();

    // ---- the level and the vehicles ----
    std::vector<LevelData> GameThings;
    std::vector<Ref<GameObject>> AllPlayers;
    Ref<GameObject> Player, Opponent;
    Ref<Transform> PreviousCheckPoint;   // where a fall puts the player back
    Ref<Transform> CampPos;              // the finish camera's place, set by the finish line

    // ---- camera and heads-up display ----
    Ref<ChaseCamera> Camera;
    Ref<GameObject> Mcamera;
    UIObj CanvasObj;
    Ref<Image> NOSFillBar;
    Ref<ParticleSystem> NOSBtnParticles;
    Ref<Animator> coinText;
    Ref<Text> CoinsCountText;
    Ref<GameObject> fadeLayer;
    Ref<Image> MultiPlayerWinnerImg, MultiPlayerLosserImg;
    Ref<Text> MultiPlayerWinnerName, MultiPlayerLosserName;
    std::shared_ptr<Sprite> PlayerSprite;
    std::vector<std::shared_ptr<Sprite>> OpponentSprite;

    // ---- sounds of the track ----
    Ref<AudioSource> NosSound, powerUpSound, planeBlastSound, fanBreakingSound, checkPointSound2, autoJumpSound,
        coinSound, woodBreakSound, splineSound;

    // ---- run flags the track sets ----
    bool IsJumping = false, isCarCrash = false, isNOSEmpty = false, isBoxDestroy = false, MagnetActive = false,
         FreeMode = false;

    // ---- entry points ----
    virtual void OnLevelComplete(float t) = 0;
    virtual void startStairsFinish() = 0;   // the stairs finish's camera and closing event
    virtual void ReSpawnByVideo() = 0;      // a fall: the free respawn, the offer or the failure
    virtual void JumpAction(bool Action) = 0;
    virtual void generateProper() = 0;      // the next props along the track
    virtual void TimeRewardedPanel() = 0;   // the level timer ran out

    VehicleController* playerController() const;   // the kit controller of `Player`, or null

private:
    static Ref<RunContext> instance_;
};

// The run context for behaviours that ask every frame: kept once found; while there is none it is
// looked for again twice a second, not every frame.
class RunLink {
public:
    RunContext* get();

private:
    Ref<RunContext> ctx_;
    float nextLookup_ = -1;
};

// Steps of screens above the gameplay (game/menus) that the run calls: installed when those screens'
// types are registered, so the run reaches them without including them. Null: nothing to call.
struct RunHooks {
    static void (*openCompleteButtons)();   // the completion panel's buttons, when a panel is there
};

} // namespace game
