#pragma once
// The gameplay controller: the level catalogue, the vehicles, cameras, looks, arenas, the start
// sequence, controls, outcome widgets and the run state (every field filled by the gameplay
// scene), and the operations of a run. The operations are defined by topic:
//   level_setup.cpp   loading the level and vehicles, dressing the world
//   run_start.cpp     the scene start, objective panel, countdown and hand-over of the controls
//   cutscenes.cpp     mode and level introductions
//   controls.cpp      the frame step, buttons, pause, jumps, props
//   outcome.cpp       completion, rewards, unlocks, failure, navigation
//   respawn.cpp       falls, crashes, second chances, time and health offers
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_event.hpp"
#include "game/gameplay/route_progress.hpp"
#include "game/run/run_context.hpp"

namespace engine {
class Animator;
class AudioSource;
class Button;
class Camera;
class Canvas;
class ChaseCamera;
class Image;
class Material;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class VehicleController;
class Sprite;
class Text;
class Texture;
class WaypointContainer;
} // namespace engine

namespace game {

using namespace engine;

// Handling of the first levels: the vehicle's top speed and its body's angular drag.
struct vehicleSpecValues {
    static constexpr const char* recordName = "vehicleSpecValues";
    float speed = 180;
    float angularDrag = 0.05f;
    static void reflect(TypeInfo<vehicleSpecValues>& t);
};

class MainScript : public RunContext {
public:
    // The controller of the running scene; found in the scene (and kept) when not yet known.
    static MainScript* Instance();

    // ---- lifecycle ----
    void onEnable() override;   // the scene start (run_start.cpp)
    void update() override;     // the frame step (controls.cpp)
    void onDestroy() override;

    // ---- level set-up ----
    void AfterEndModeCutScene();
    Routine SetupGame();

    // ---- run start ----
    void StartObjective();
    void ContinueGame();
    void StartGameNow();
    void StartGame();
    Routine startTheGame();

    // ---- cutscenes ----
    void startModeCutScene(int mode);   // shows mode m's introduction (its key is 0)
    Routine EndModeCutScene();
    void SkipModeCutScene();
    void SkipModeCutSceneByVideoAd();
    Routine CutsceneQuill();
    void skipBtnFun();
    // Scene events and automation cannot hold a routine: these start the two by their names
    // (the mode one into routineHandle) and are reflected as "EndModeCutScene" and "CutsceneQuill".
    void startEndModeCutScene();
    void startCutsceneQuill();

    // ---- controls ----
    void RacePressFun();
    void RaceReleaseFun();
    void brakePressFun();
    void brakeReleaseFun();
    void handBrakeBtnFUn();
    void CarBrackBtn();
    void CarControl(int value);
    // Shows the steering controls of a scheme (0 the < > buttons, 1 the wheel on `mobileDrag`, 2 the
    // tilt's recalibrate button) and hides the others'; pedals, nitro and hand brake stay.
    void showSchemeControls(int value);
    void PauseButton();
    void ResumeButton(bool Ad);
    void ActualResume();
    void ShowAd();
    void ControlPanel(bool action);
    void JumpAction(bool Action) override;
    void RotateSky();
    void generateProper() override;
    void delay() {}   // scheduled by the pause; does nothing by design

    // ---- outcome ----
    void OnLevelComplete(float t) override;
    void AddReward();
    void DoubleReward();
    void levelCompleteScreen(float t);
    void OnLevelFail(const std::string& reason, float t) override;
    void OnLevelFails();
    Routine stairsFinish();
    void startStairsFinish() override;   // reflected as "stairsFinish" for scene events and automation
    Routine WaitAndActive(float sec, Ref<GameObject> obj, bool action);
    void OfferClose(const std::string& PressedButton);
    void NextLevelButton();
    void ContinueBtnFun();
    void ContinoueBtnFun();
    void RestartButton(bool Ad);
    void HomeButton(bool Ad);
    void moveToVehicleSelection();
    void EnvBtnFun();
    void MultplayerNextBtn();
    void NextCustom();
    void OpenCompleteButtons();
    void SurpriseLevelHome();
    void MoveToHomeScene();
    void MoveToGarageScene();
    void MoveToWorldSelection();
    void ModeSelection();
    void Pause_ModeBtn();
    void Pause_GarageBtn();
    void RateUsButton();
    void RateUsClose();
    void MoreAppsButton();
    // Scene change through "Loading": time scale 1, the target's name in
    // DataStorage.sceneToBeLoadName. A target that does not exist is logged and the player stays
    // (false comes back, nothing is changed).
    static bool goToScene(const std::string& scene);
    // The garage the run's vehicle was chosen in: "SuperSelection" for a super car, else "Selection"
    // (a race and free mode always choose in the vehicle garage).
    static const char* garageOfTheRun();
    // The unlocks earned by the first-time completions counted so far ("TotalLvlUnlocked"), with
    // `featured` the remote "ModeSelection" value.
    static void applyUnlockRules(int featured);
    // Successful goToScene calls so far, so a panel can tell whether the player stays on it.
    static int navigations;
    static void restoreVehicle();        // after a vehicle trial
    static void restoreSurpriseLevel();  // after a surprise level

    // ---- respawn and second chances ----
    void ReSpawnByVideo() override;
    Routine carCrashFun();
    void startCarCrash();   // reflected as "carCrashFun"; at most one crash runs at a time
    void ReSpawnAfterVideo();
    void RespawnWatchVideoClose();
    void ReSpawnAfterRewardVideo();
    void GpRespawnBtn();
    void placeAtRespawnPoint();   // the delayed second half of GpRespawnBtn
    void TimeRewardedPanel() override;
    void GetMoreTime();
    void WatchVideoClose();
    void ReHealthByVideo();
    void ReHealthAfterVideo();
    void ReHealthWatchVideoClose();
    Routine waitForSound(bool value, float t);
    void hideWatchVideoScreen();   // delayed steps of the declines
    void hideHealthVideo();
    void hideRateUsScreen();

    // ---- level catalogue ----
    Ref<GameObject> LevelsParent;
    std::vector<int> multiLevelsIndex;
    std::vector<Ref<GameObject>> Navmesh;
    std::vector<Ref<GameObject>> MultiplayerCars;
    Ref<Transform> OpponentStartingPos;
    std::vector<Ref<GameObject>> SecretThings;

    // ---- vehicles ----
    Ref<GameObject> VehiclesParent;
    std::vector<Ref<MeshRenderer>> mainBodyOfCars;
    std::vector<std::shared_ptr<Material>> mainBodyMaterials;
    Ref<GameObject> SpeedEffect;
    std::vector<vehicleSpecValues> LevelCarSpecValues;
    Ref<Transform> FreemodeStartPos;

    // ---- cameras and canvases ----
    Ref<engine::Camera> CameraRef;
    Ref<Canvas> MainCanvas;
    Ref<GameObject> UICam, mobileDrag;

    // ---- looks ----
    std::shared_ptr<Material> dragonModeSkyBox, DrySky, TrackMaterial;
    std::shared_ptr<Texture> cityTexture, glaxyTexture, mountainTexture, lastTexture, dragonTexture;
    Ref<GameObject> dragonModeParticles;
    std::shared_ptr<Material> rampMaterial;
    std::vector<std::shared_ptr<Texture>> rampTextures;

    // ---- arenas ----
    Ref<GameObject> AreenaEnv, FreeModeEnv, DerbiModeEnv, PlayerHealth;   // PlayerHealthBar, MiniMap: RunContext
    Ref<GameObject> TimeUi;

    // ---- start sequence ----
    Ref<GameObject> StartCount;
    std::vector<Ref<GameObject>> countDownTimer;
    std::vector<Ref<GameObject>> LevelStartingAnimation;
    std::vector<Ref<GameObject>> startingAnim;
    Ref<ParticleSystem> startingParticles;
    Ref<Text> ObjectiveText;
    Ref<GameObject> bonusLevelText, skipBtn, CutsceneObj, CutScenelvl3;
    Ref<GameObject> Mode0CutScene, Mode1CutScene, Mode2CutScene, Mode3CutScene, Mode4CutScene;
    Ref<GameObject> rewardVideoObjButton, CoinsCount;

    // ---- controls and effects ----
    Ref<AudioSource> brackSound;
    Ref<GameObject> handbrakePressedSprite, handbrakeReleasedSprite, crashImage;   // handbrakeBtn, applyBrakesDialog: RunContext
    std::vector<Ref<GameObject>> woodenPrope;

    // ---- outcome ----
    Ref<GameObject> CompleteScreen, DoubleRewardDialog, Buttons;
    Ref<AudioSource> rewardSound;
    Ref<GameObject> newWorldOpenPopup, newVehicleOpenPopup, newModeOpenPopup;

    // ---- run state (not set in the scene) ----
    float health = 100;
    int reSpawnCount = 0;
    bool isGameStarted = false, isBrakePress = false, isRaceBtnPress = false;   // the others: RunContext
    RoutineHandle routineHandle;   // the running mode cutscene
    std::string sceneStr, value;

    static void reflect(TypeInfo<MainScript>& t);

    // Helpers shared by the topics.
    Rigidbody* playerBody() const;
    void freezePlayer();                            // kinematic, no velocity

private:
    // Each topic reflects its own operations.
    static void reflectSetup(TypeInfo<MainScript>& t);
    static void reflectRunStart(TypeInfo<MainScript>& t);
    static void reflectCutscenes(TypeInfo<MainScript>& t);
    static void reflectControls(TypeInfo<MainScript>& t);
    static void reflectOutcome(TypeInfo<MainScript>& t);
    static void reflectRespawn(TypeInfo<MainScript>& t);
    GameObject* loadLevelObject(int mode, int n);   // installed, or from the pack; null when neither

    int routineHandleId() const { return int(routineHandle.id); }

    // ---- outcome ----
    bool announceNewWorldOrVehicle(int T);

    // ---- respawn and second chances ----
    void backOnTrack();
    RoutineHandle crashRoutine_;   // the crash sequence under way, so a second report starts none

    // ---- run start ----
    Ref<GameObject> runStartingAnimation() const;   // the run's entry of LevelStartingAnimation, if any

    // ---- the HUD's level progress bar (route_progress.cpp) ----
    void updateProgressBar();
    RouteProgress routeProgress_;
    Ref<WaypointContainer> progressRoute_;
    Ref<Image> progressFill_;
    float progressRetryAt_ = 0;

    static Ref<MainScript> instance;
    bool isHandBrakePress = false;
    int MultiLevelRef = 0;
    int ballIndex = 0;
    bool StairsFisinishCamera = false;
};

} // namespace game
