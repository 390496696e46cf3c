#pragma once
// The gameplay controller's data: the level catalogue, the vehicles, cameras, looks, arenas, the
// start sequence, controls, outcome widgets and the run state. Every field is filled by the
// "GamePlay" scene; the behaviour that reads them arrives with the run sequence.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/scene_event.hpp"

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
class Sprite;
class Text;
class Texture;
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

// Handling of the first levels: the vehicle's top speed and its body's angular drag.
struct vehicleSpecValues {
    static constexpr const char* recordName = "vehicleSpecValues";
    float speed = 180;
    float angularDrag = 0.05f;
    static void reflect(TypeInfo<vehicleSpecValues>& t);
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

class MainScript : public Behaviour {
public:
    // The controller of the running scene; found in the scene (and kept) when not yet known.
    static MainScript* Instance();

    // ---- level catalogue ----
    std::vector<LevelData> GameThings;
    Ref<GameObject> LevelsParent;
    std::vector<int> multiLevelsIndex;
    std::vector<Ref<GameObject>> Navmesh;
    std::vector<Ref<GameObject>> MultiplayerCars;
    Ref<Transform> OpponentStartingPos;
    std::vector<Ref<GameObject>> SecretThings;

    // ---- vehicles ----
    Ref<GameObject> VehiclesParent;
    std::vector<Ref<GameObject>> AllPlayers;
    Ref<GameObject> Player, Opponent;
    std::vector<Ref<MeshRenderer>> mainBodyOfCars;
    std::vector<std::shared_ptr<Material>> mainBodyMaterials;
    Ref<GameObject> SpeedEffect;
    std::vector<vehicleSpecValues> LevelCarSpecValues;
    Ref<Transform> FreemodeStartPos;

    // ---- cameras and canvases ----
    Ref<ChaseCamera> Camera;
    Ref<engine::Camera> CameraRef;
    Ref<GameObject> Mcamera;
    Ref<Canvas> MainCanvas;
    Ref<GameObject> UICam, mobileDrag;

    // ---- looks ----
    std::vector<std::shared_ptr<Material>> SkyBox_Unique;
    std::shared_ptr<Material> dragonModeSkyBox, DrySky, TrackMaterial;
    std::shared_ptr<Texture> cityTexture, glaxyTexture, mountainTexture, lastTexture, dragonTexture;
    Ref<GameObject> dragonModeParticles;
    std::shared_ptr<Material> rampMaterial;
    std::vector<std::shared_ptr<Texture>> rampTextures;

    // ---- arenas ----
    Ref<GameObject> AreenaEnv, FreeModeEnv, DerbiModeEnv, PlayerHealth;
    Ref<Image> PlayerHealthBar;
    Ref<GameObject> MiniMap, MiniMapCanvas, TimeUi;

    // ---- start sequence ----
    Ref<GameObject> StartCount;
    std::vector<Ref<GameObject>> countDownTimer;
    std::vector<Ref<GameObject>> LevelStartingAnimation;
    std::vector<Ref<GameObject>> startingAnim;
    Ref<ParticleSystem> startingParticles;
    Ref<Text> ObjectiveText;
    Ref<GameObject> bonusLevelText, skipBtn, fadeLayer, CutsceneObj, CutScenelvl3;
    Ref<GameObject> Mode0CutScene, Mode1CutScene, Mode2CutScene, Mode3CutScene, Mode4CutScene;
    Ref<GameObject> rewardVideoObjButton, CoinsCount;
    Ref<Text> CoinsCountText;

    // ---- controls and effects ----
    Ref<Image> NOSFillBar;
    Ref<ParticleSystem> NOSBtnParticles;
    Ref<AudioSource> NosSound, powerUpSound, brackSound;
    Ref<GameObject> handbrakeBtn, handbrakePressedSprite, handbrakeReleasedSprite, applyBrakesDialog, crashImage;
    std::vector<Ref<GameObject>> woodenPrope;
    Ref<AudioSource> planeBlastSound, fanBreakingSound, checkPointSound2, autoJumpSound, coinSound;
    Ref<Animator> coinText;
    Ref<AudioSource> splineSound, woodBreakSound;

    // ---- outcome ----
    Ref<GameObject> CompleteScreen, DoubleRewardDialog, Buttons;
    Ref<AudioSource> rewardSound;
    Ref<GameObject> newWorldOpenPopup, newVehicleOpenPopup, newModeOpenPopup;
    Ref<Image> MultiPlayerWinnerImg, MultiPlayerLosserImg;
    Ref<Text> MultiPlayerWinnerName, MultiPlayerLosserName;
    std::shared_ptr<Sprite> PlayerSprite;
    std::vector<std::shared_ptr<Sprite>> OpponentSprite;

    UIObj CanvasObj;

    // ---- run state (not set in the scene) ----
    float health = 100;
    int reSpawnCount = 0;
    bool IsJumping = false, isCarCrash = false, isNOSEmpty = false, isGameStarted = false, isBoxDestroy = false,
         isBrakePress = false, isRaceBtnPress = false, MagnetActive = false, FreeMode = false;
    Ref<Transform> PreviousCheckPoint;
    RoutineHandle routineHandle;   // the running mode cutscene
    Ref<Transform> CampPos;
    SceneEvent OC;
    std::string sceneStr, value;

    static void reflect(TypeInfo<MainScript>& t);

private:
    int routineHandleId() const { return int(routineHandle.id); }

    static Ref<MainScript> instance;
    bool isHandBrakePress = false;
    int MultiLevelRef = 0;
    int ballIndex = 0;
    bool StairsFisinishCamera = false;
};

} // namespace game
