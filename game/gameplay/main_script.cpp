/*
 * Gives the rest of the game one way to reach the running controller, holds the small helpers for
 * the player's physics body, and publishes the controller's state by name. The cached reference is
 * filled on the first request and emptied when that controller is destroyed, so a later request
 * searches again. The reflection step registers the fields here and then lets each topic add its
 * own operations to the same type record, which is how scene data and scene events find them.
 */
#include "game/gameplay/main_script.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

// Shared by the whole program, so it outlives any single scene; Instance fills it and onDestroy
// empties it.
Ref<MainScript> MainScript::instance;

// Searches only while the cached reference is empty. The result can be null when no controller is
// found, and the next call then searches again, so callers have to test it.
MainScript* MainScript::Instance() {
    if (!instance) instance = GameObject::findObjectOfType<MainScript>(true);
    return instance.get();
}

void MainScript::onDestroy() {
    // Clears the cache only when it refers to this object. If another controller has already been
    // cached, destroying the old one must not drop the new one.
    if (instance.get() == this) instance = nullptr;
}

// Null both without a player and when the player has no Rigidbody; freezePlayer and SetupGame test
// for it before use.
Rigidbody* MainScript::playerBody() const {
    return Player ? Player->getComponent<Rigidbody>() : nullptr;
}

// Does nothing without a body. There is no matching release here: code that wants the vehicle to
// move again has to turn the kinematic state off itself.
void MainScript::freezePlayer() {
    if (Rigidbody* rb = playerBody()) {
        rb->setIsKinematic(true);
        // Clears the speed as well, so the body does not keep its old velocity for the time when
        // it is no longer kinematic.
        rb->setVelocity(Vec3(0));
    }
}

// Makes each LevelCarSpecValues entry readable by name. SetupGame copies the two values to the
// vehicle controller's top speed and the body's angular drag.
void vehicleSpecValues::reflect(TypeInfo<vehicleSpecValues>& t) {
    t.field("speed", &vehicleSpecValues::speed).field("angularDrag", &vehicleSpecValues::angularDrag);
}

// Pairs each name with a member; the strings are what the scene's data is matched by, so their
// spelling must stay even where it looks odd, as in "DerbiModeEnv" or "StairsFisinishCamera".
// Members inherited from RunContext, such as Player and GameThings, are registered here too. Being
// a member function, it can also reach private state such as MultiLevelRef. The mode cutscene's
// handle is published as a property that gives only its id as an int.
void MainScript::reflect(TypeInfo<MainScript>& t) {
    using M = MainScript;
    // Reading "Instance" runs the lookup and may fill the cache, while "instance" below exposes
    // the cached reference as it is, possibly empty. The two names differ only in the case of one
    // letter.
    t.staticProperty("Instance", &M::Instance);
    t.staticField("instance", &M::instance);
    // level catalogue
    t.field("GameThings", &M::GameThings)
        .field("LevelsParent", &M::LevelsParent)
        .field("multiLevelsIndex", &M::multiLevelsIndex)
        .field("Navmesh", &M::Navmesh)
        .field("MultiplayerCars", &M::MultiplayerCars)
        .field("OpponentStartingPos", &M::OpponentStartingPos)
        .field("SecretThings", &M::SecretThings);
    // vehicles
    t.field("VehiclesParent", &M::VehiclesParent)
        .field("AllPlayers", &M::AllPlayers)
        .field("Player", &M::Player)
        .field("Opponent", &M::Opponent)
        .field("mainBodyOfCars", &M::mainBodyOfCars)
        .field("mainBodyMaterials", &M::mainBodyMaterials)
        .field("SpeedEffect", &M::SpeedEffect)
        .field("LevelCarSpecValues", &M::LevelCarSpecValues)
        .field("FreemodeStartPos", &M::FreemodeStartPos);
    // cameras and canvases
    t.field("Camera", &M::Camera)
        .field("CameraRef", &M::CameraRef)
        .field("Mcamera", &M::Mcamera)
        .field("MainCanvas", &M::MainCanvas)
        .field("UICam", &M::UICam)
        .field("mobileDrag", &M::mobileDrag);
    // looks
    t.field("SkyBox_Unique", &M::SkyBox_Unique)
        .field("dragonModeSkyBox", &M::dragonModeSkyBox)
        .field("DrySky", &M::DrySky)
        .field("TrackMaterial", &M::TrackMaterial)
        .field("cityTexture", &M::cityTexture)
        .field("glaxyTexture", &M::glaxyTexture)
        .field("mountainTexture", &M::mountainTexture)
        .field("lastTexture", &M::lastTexture)
        .field("dragonTexture", &M::dragonTexture)
        .field("dragonModeParticles", &M::dragonModeParticles)
        .field("rampMaterial", &M::rampMaterial)
        .field("rampTextures", &M::rampTextures);
    // arenas
    t.field("AreenaEnv", &M::AreenaEnv)
        .field("FreeModeEnv", &M::FreeModeEnv)
        .field("DerbiModeEnv", &M::DerbiModeEnv)
        .field("PlayerHealth", &M::PlayerHealth)
        .field("PlayerHealthBar", &M::PlayerHealthBar)
        .field("MiniMap", &M::MiniMap)
        .field("MiniMapCanvas", &M::MiniMapCanvas)
        .field("TimeUi", &M::TimeUi);
    // start sequence
    t.field("StartCount", &M::StartCount)
        .field("countDownTimer", &M::countDownTimer)
        .field("LevelStartingAnimation", &M::LevelStartingAnimation)
        .field("startingAnim", &M::startingAnim)
        .field("startingParticles", &M::startingParticles)
        .field("ObjectiveText", &M::ObjectiveText)
        .field("bonusLevelText", &M::bonusLevelText)
        .field("skipBtn", &M::skipBtn)
        .field("fadeLayer", &M::fadeLayer)
        .field("CutsceneObj", &M::CutsceneObj)
        .field("CutScenelvl3", &M::CutScenelvl3)
        .field("Mode0CutScene", &M::Mode0CutScene)
        .field("Mode1CutScene", &M::Mode1CutScene)
        .field("Mode2CutScene", &M::Mode2CutScene)
        .field("Mode3CutScene", &M::Mode3CutScene)
        .field("Mode4CutScene", &M::Mode4CutScene)
        .field("rewardVideoObjButton", &M::rewardVideoObjButton)
        .field("CoinsCount", &M::CoinsCount)
        .field("CoinsCountText", &M::CoinsCountText);
    // controls and effects
    t.field("NOSFillBar", &M::NOSFillBar)
        .field("NOSBtnParticles", &M::NOSBtnParticles)
        .field("NosSound", &M::NosSound)
        .field("powerUpSound", &M::powerUpSound)
        .field("brackSound", &M::brackSound)
        .field("handbrakeBtn", &M::handbrakeBtn)
        .field("handbrakePressedSprite", &M::handbrakePressedSprite)
        .field("handbrakeReleasedSprite", &M::handbrakeReleasedSprite)
        .field("applyBrakesDialog", &M::applyBrakesDialog)
        .field("crashImage", &M::crashImage)
        .field("woodenPrope", &M::woodenPrope)
        .field("planeBlastSound", &M::planeBlastSound)
        .field("fanBreakingSound", &M::fanBreakingSound)
        .field("checkPointSound2", &M::checkPointSound2)
        .field("autoJumpSound", &M::autoJumpSound)
        .field("coinSound", &M::coinSound)
        .field("coinText", &M::coinText)
        .field("splineSound", &M::splineSound)
        .field("woodBreakSound", &M::woodBreakSound);
    // outcome
    t.field("CompleteScreen", &M::CompleteScreen)
        .field("DoubleRewardDialog", &M::DoubleRewardDialog)
        .field("Buttons", &M::Buttons)
        .field("rewardSound", &M::rewardSound)
        .field("newWorldOpenPopup", &M::newWorldOpenPopup)
        .field("newVehicleOpenPopup", &M::newVehicleOpenPopup)
        .field("newModeOpenPopup", &M::newModeOpenPopup)
        .field("MultiPlayerWinnerImg", &M::MultiPlayerWinnerImg)
        .field("MultiPlayerLosserImg", &M::MultiPlayerLosserImg)
        .field("MultiPlayerWinnerName", &M::MultiPlayerWinnerName)
        .field("MultiPlayerLosserName", &M::MultiPlayerLosserName)
        .field("PlayerSprite", &M::PlayerSprite)
        .field("OpponentSprite", &M::OpponentSprite)
        .field("CanvasObj", &M::CanvasObj);
    // run state
    t.field("health", &M::health)
        .field("reSpawnCount", &M::reSpawnCount)
        .field("IsJumping", &M::IsJumping)
        .field("isCarCrash", &M::isCarCrash)
        .field("isNOSEmpty", &M::isNOSEmpty)
        .field("isHandBrakePress", &M::isHandBrakePress)
        .field("isGameStarted", &M::isGameStarted)
        .field("isBoxDestroy", &M::isBoxDestroy)
        .field("isBrakePress", &M::isBrakePress)
        .field("isRaceBtnPress", &M::isRaceBtnPress)
        .field("MagnetActive", &M::MagnetActive)
        .field("FreeMode", &M::FreeMode)
        .field("MultiLevelRef", &M::MultiLevelRef)
        .field("PreviousCheckPoint", &M::PreviousCheckPoint)
        .field("ballIndex", &M::ballIndex)
        .property("routineHandle", &M::routineHandleId)
        .field("StairsFisinishCamera", &M::StairsFisinishCamera)
        .field("CampPos", &M::CampPos)
        .field("OC", &M::OC)
        .field("sceneStr", &M::sceneStr)
        .field("value", &M::value);
    // The operations are registered by the topics that define them; reflectSetup, for one, stands
    // beside AfterEndModeCutScene. Every call adds to the same type record, and leaving one out
    // would make that topic's operations impossible to find by name. A new operation belongs in
    // its own topic's function, a new field in the lists above.
    reflectSetup(t);
    reflectRunStart(t);
    reflectCutscenes(t);
    reflectControls(t);
    reflectOutcome(t);
    reflectRespawn(t);
}

} // namespace game
