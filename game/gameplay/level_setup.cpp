// Loading the level and the vehicles, placing them and dressing the scene for the chosen world.
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/gameplay/main_script_topics.hpp"
#include "game/gameplay/materials_handling.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/modes/time_system.hpp"
#include "game/run/garage_choice.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

namespace {

// Applied by SetupGame in every world except Stunt (1.5) and SciFi (0.5).
constexpr float kSceneAmbientIntensity = 1.0f;   // the gameplay scene's own light

// Bounds-checked access that gives a pointer into the list, or null for a negative or too large
// index: with three entries, 2 gives the last one while 3 and -1 give null. A valid index can
// still hold an empty entry, so callers that need the content test the pointer and then what it
// points to. Growing the vector makes the pointer invalid.
template <class T>
T* at(std::vector<T>& list, int i) {
    return i >= 0 && size_t(i) < list.size() ? &list[size_t(i)] : nullptr;
}

// Where a mode's installed tracks live; empty for modes without a level object.
std::string levelFolder(int mode) {
    switch (mode) {
        case 0: return "Levels/";
        case 1: return "Levels/DragonLevels/";
        // Both modes read one folder: mode 2 with level 12 and mode 5 with track 12 both resolve
        // to "Levels/Jungle/12".
        case 2: case 5: return "Levels/Jungle/";
        case 3: return "Levels/Stunt/";
        case 4: return "Levels/Scifi/";
        // The empty folder makes loadLevelObject return null before it tries a resource or the
        // pack.
        default: return {};
    }
}

// Decides whether loadLevelObject reads a resource or asks the pack. Both bounds are inclusive and
// hold for every mode; track 27 also counts as installed for Jungle and Pvp, which share a folder.
bool installed(int mode, int n) {
    if (n >= ConstantValues::LowerBoundary && n <= ConstantValues::UpperBoundary) return true;
    return (mode == Mode::Jungle || mode == Mode::Pvp) && n == 27;
}

// The camera component of the main camera object.
engine::Camera* cameraOf(const Ref<GameObject>& g) { return g ? g->getComponent<engine::Camera>() : nullptr; }

// A vehicle at a start: the pose, and no motion left over from before.
void placeAt(GameObject* vehicle, Transform* spot) {
    // A missing vehicle or spot leaves everything as it is, so callers can hand over unset
    // references without testing them.
    if (!vehicle || !spot) return;
    const Vec3 p = spot->position();
    const Quat q = spot->rotation();
    // The controller does the move itself when there is one; the transform is set directly only
    // for an object without a controller.
    if (auto* vc = vehicle->getComponent<VehicleController>()) vc->resetTo(p, q);
    else vehicle->transform().setPositionAndRotation(p, q);
}

// Puts one texture into three slots of the material, changing that material in place. A null
// texture leaves all three as they were.
void putTrackTexture(Material& m, const std::shared_ptr<Texture>& t) {
    if (!t) return;
    m.setMainTexture(t);
    m.setTexture("_DetailAlbedoMap", t);
    m.setTexture("_DetailMask", t);
}

// The "StartPosition" (or "AiStartPosition") of a level object, under its first child when asked.
Transform* startOf(GameObject& level, bool underFirstChild, const char* name) {
    Transform* parent = &level.transform();
    if (underFirstChild) {
        // The child count is tested before child 0 is taken; a level without children has no
        // start, and callers must expect null here as well as from a failed find.
        if (level.transform().childCount() == 0) return nullptr;
        parent = level.transform().child(0);
    }
    return parent->find(name);
}

} // namespace

// Builds the path from mode and number, as in "Levels/Stunt/7" for mode 3 and track 7, and
// instantiates that resource; other tracks come from the pack and are returned as GetAsset gives
// them. Load failures are logged here, so callers only test for null. An installed track that
// fails to load is not looked for in the pack.
GameObject* MainScript::loadLevelObject(int mode, int n) {
    const std::string folder = levelFolder(mode);
    if (folder.empty()) return nullptr;
    if (installed(mode, n)) {
        const std::string path = folder + std::to_string(n);
        std::string err;
        GameObject* tpl = Resources::load(path, err);
        if (!tpl) {
            Log::error("level set-up: " + path + ": " + err);
            return nullptr;
        }
        return instantiate(*tpl);
    }
    BundlesRetriever* pack = BundlesRetriever::Instance();
    // The pack is asked by number alone; the mode only appears in the log message.
    GameObject* level = pack ? pack->GetAsset(n) : nullptr;
    // An open pack that gives nothing either lacks the track or holds one that does not read: its own
    // error tells which.
    if (!level)
        Log::error("level set-up: track " + std::to_string(n) + " of mode " + std::to_string(mode) +
                   " comes from the extra-track pack, which " +
                   (!pack                                  ? std::string("is not part of this run")
                    : ConstantValues::AssetBundleLoaded ? "could not give it (" + pack->lastAssetError() + ")"
                                                          : std::string("is not open")) +
                   "; the run starts without it");
    return level;
}

// Creates the level, then the opponent in a race, then the player's vehicle, and ends with the
// objective. Missing content is logged and the run goes on. The player is not placed here:
// SetupGame does that from the Player, StartingPosition and MultiLevelRef recorded here, so it has
// to run after them.
void MainScript::AfterEndModeCutScene() {
    show(CanvasObj.MainCavas, true);
    Time::setTimeScale(1);
    if (BusSelectionFlags::VideoVehicle) show(rewardVideoObjButton, false);
    if (VehicleInput* in = VehicleInput::current()) in->controllerTypeMobile = true;

    const int mode = DataStorage::Current_Mode();
    const int level = DataStorage::current_level();
    auto enableMainCamera = [this] {
        if (engine::Camera* c = cameraOf(Mcamera)) c->setEnabled(true);
    };
    auto overlayCanvas = [this] {
        if (MainCanvas) MainCanvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
        show(UICam, false);
    };
    // Records the level object, puts it under LevelsParent and takes its start; false without one.
    auto place = [this](GameObject* obj, int n, bool underFirstChild) {
        // The level number is the index into GameThings. A missing entry or "StartPosition" is
        // only logged: the level is still shown and true comes back, because the result tells
        // whether there is an object, not whether its start was found.
        if (!obj) return false;
        if (LevelsParent) obj->transform().setParent(&LevelsParent->transform(), false);
        if (LevelData* d = at(GameThings, n)) {
            d->Obj = obj;
            if (Transform* s = startOf(*obj, underFirstChild, "StartPosition")) d->StartingPosition = s;
            else Log::error("level set-up: track " + std::to_string(n) + " has no \"StartPosition\"");
        } else {
            Log::error("level set-up: no GameThings entry for level " + std::to_string(n));
        }
        obj->setActive(true);
        return true;
    };

    if (mode == Mode::Ramp) {
        GameObject* obj = loadLevelObject(0, level);
        // The order of the two tests matters: place returns true only for a real object, so obj
        // can be used inside. 1999 MB still counts as low memory, 2000 does not.
        if (place(obj, level, true) && Device::memoryMB() <= 1999) {
            // Looked up in the level itself: at the scene's start the world around it may not be
            // awake yet, so a scene-wide lookup of shown objects would miss it.
            GameObject* cars = nullptr;
            obj->visit([&cars](GameObject& g) { return g.name() == "DisplayCars" ? (cars = &g, true) : false; }, false);
            if (cars) cars->setActive(false);
        }
    } else if (mode >= 1 && mode <= 4) {
        GameObject* obj = loadLevelObject(mode, level);
        if (mode == Mode::Stunt) show(CanvasObj.ProgressBar, false);
        // Modes 2 to 4 switch the main camera on here; mode 1 gets only the canvas change.
        if (mode >= 2) enableMainCamera();
        overlayCanvas();
        place(obj, level, false);
    } else if (mode == Mode::Pvp) {
        enableMainCamera();
        overlayCanvas();
        // Two numberings meet here. The race number indexes multiLevelsIndex and Navmesh, while
        // the track number found there names the level and indexes GameThings. If
        // multiLevelsIndex[2] is 9, race 2 loads track 9, fills GameThings[9] and shows
        // Navmesh[2].
        const int pvp = DataStorage::current_MultiLVl();
        if (const int* track = at(multiLevelsIndex, pvp)) {
            MultiLevelRef = *track;
            GameObject* obj = loadLevelObject(5, MultiLevelRef);
            if (obj) {
                if (LevelsParent) obj->transform().setParent(&LevelsParent->transform(), false);
                if (LevelData* d = at(GameThings, MultiLevelRef)) d->Obj = obj;
                if (Ref<GameObject>* nav = at(Navmesh, pvp)) show(*nav, true);
                // These are race numbers, not track numbers; their tracks keep both start points
                // under the first child.
                const bool underFirst = pvp == 0 || pvp == 1 || pvp == 10 || pvp == 11;
                if (LevelData* d = at(GameThings, MultiLevelRef)) d->StartingPosition = startOf(*obj, underFirst, "StartPosition");
                // Only a spot that is found replaces OpponentStartingPos; otherwise the value it
                // already had is used below.
                if (Transform* ai = startOf(*obj, underFirst, "AiStartPosition")) OpponentStartingPos = ai;
                else Log::error("level set-up: race track " + std::to_string(MultiLevelRef) + " has no \"AiStartPosition\"");
            }
            Ref<GameObject>* tpl = at(MultiplayerCars, PVPModeLoading::OpponentIndex);
            // The first test covers an index outside the list, the second an empty slot in it.
            if (tpl && *tpl) {
                Opponent = instantiate(**tpl, VehiclesParent ? &VehiclesParent->transform() : nullptr);
                placeAt(Opponent.get(), OpponentStartingPos.get());
                if (auto* vc = Opponent->getComponent<VehicleController>()) vc->killEngine();
            } else {
                Log::error("level set-up: no opponent vehicle " + std::to_string(PVPModeLoading::OpponentIndex));
            }
            // The track is shown only after the opponent has been created and placed.
            if (obj) obj->setActive(true);
            show(Opponent, true);
        } else {
            Log::error("level set-up: race level " + std::to_string(pvp) + " has no track (multiLevelsIndex)");
        }
        // Gets the race number, not the track number, and runs even when the track or the opponent
        // could not be loaded.
        OstavoInitialization::PvpLevelStart(pvp);
    }

    // The player's vehicle.
    const int vehicle = DataStorage::current_vehicle();
    std::string err;
    // Vehicle 4 loads "Vehicles/4". On failure Player keeps its earlier value, and the camera,
    // list and paint steps are skipped.
    GameObject* tpl = Resources::load("Vehicles/" + std::to_string(vehicle), err);
    if (!tpl) {
        Log::error("level set-up: vehicle " + std::to_string(vehicle) + ": " + err);
    } else {
        Player = instantiate(*tpl, VehiclesParent ? &VehiclesParent->transform() : nullptr);
        if (Camera)
            if (auto* vc = Player->getComponent<VehicleController>()) Camera->setTargetVehicle(vc);
        if (auto* vs = Player->getComponent<VehicleSpeed>()) vs->speedLines = SpeedEffect;
        // The sign test must stay: for -1 the new size would wrap round to 0, emptying the list
        // just before it is indexed far out of range. For vehicle 6 a list of four grows to seven,
        // with empty entries between, so the vehicle number stays the index.
        if (vehicle >= 0) {
            if (AllPlayers.size() <= size_t(vehicle)) AllPlayers.resize(size_t(vehicle) + 1);
            AllPlayers[size_t(vehicle)] = Player;
        }
        // Vehicles 1, 3 and 4 keep their template's paint.
        if (vehicle != 1 && vehicle != 3 && vehicle != 4 && Player->transform().childCount() > 0) {
            Transform* body = Player->transform().child(0)->find("CarMainBody");
            MeshRenderer* mr = body ? body->gameObject().getComponent<MeshRenderer>() : nullptr;
            if (mr && vehicle >= 0) {
                if (mainBodyOfCars.size() <= size_t(vehicle)) mainBodyOfCars.resize(size_t(vehicle) + 1);
                mainBodyOfCars[size_t(vehicle)] = mr;
                // A list that is too short and an empty entry both leave the template's paint on
                // the body.
                if (std::shared_ptr<Material>* paint = at(mainBodyMaterials, vehicle); paint && *paint) {
                    // With several material slots the first two get the paint and the rest keep
                    // theirs. The paint material itself is assigned, not a copy, so a later change
                    // to it shows on this body too.
                    if (mr->sharedMaterials.size() > 1) mr->sharedMaterials[0] = mr->sharedMaterials[1] = *paint;
                    else mr->setSharedMaterial(*paint);
                }
            }
        }
    }

    if (mode == Mode::Free || mode == Mode::Derby) {
        show(Player, true);
        if (mode == Mode::Derby) show(MiniMapCanvas, true);
        VehicleController* vc = VehicleController::current();
        if (!vc) vc = playerController();
        // SetupGame may replace this limit when the level number is 5 or less and
        // LevelCarSpecValues has an entry for it.
        if (vc) vc->maxspeed = 100;
    }
    StartObjective();
}

// Puts the vehicles on their starts, resets the run state and dresses the world. Nothing in the
// body waits, so once it runs it goes through to the end without giving up a frame.
Routine MainScript::SetupGame() {
    // Stops the music only while its source still holds the completion clip; other music plays on.
    if (SoundManager* sm = SoundManager::Instance())
        if (sm->MusicSource && sm->LevelCompleteClip && sm->MusicSource->clip() == sm->LevelCompleteClip) sm->MusicSource->stop();

    const int mode = DataStorage::Current_Mode();
    const int level = DataStorage::current_level();
    // Tested before the mode, so a race takes its start from MultiLevelRef instead of the level
    // number and leaves TimeSystem alone. In each branch the start also becomes the first
    // PreviousCheckPoint.
    if (DataStorage::MultiPlayerMode) {
        if (LevelData* d = at(GameThings, MultiLevelRef)) {
            placeAt(Player.get(), d->StartingPosition.get());
            PreviousCheckPoint = d->StartingPosition;
        }
    } else if (mode == Mode::Free || mode == Mode::Derby) {
        show(AreenaEnv, true);
        show(FreeModeEnv, mode == Mode::Free);
        show(DerbiModeEnv, mode == Mode::Derby);
        if (mode == Mode::Derby) {
            show(PlayerHealth, true);
            if (FreemodeManager* fm = FreemodeManager::Instance()) show(fm->CoinParent, false);
        }
        placeAt(Player.get(), FreemodeStartPos.get());
        PreviousCheckPoint = FreemodeStartPos;
    } else {
        // The reset comes before the level's time is set; a level without a GameThings entry gets
        // the reset alone.
        TimeSystem::Reset();
        if (LevelData* d = at(GameThings, level)) {
            TimeSystem::SetTime(float(d->Time));
            placeAt(Player.get(), d->StartingPosition.get());
            PreviousCheckPoint = d->StartingPosition;
        }
        TimeSystem::check = false;   // the countdown starts it
    }
    if (DataStorage::MultiPlayerMode) placeAt(Opponent.get(), OpponentStartingPos.get());

    // Only Ramp keeps the vehicle's "sphereCollider" child; in the other modes the object is
    // destroyed.
    if (mode == Mode::Ramp) {
        show(skipBtn, false);
    } else if (Player) {
        if (Transform* s = Player->transform().find("sphereCollider")) destroy(&s->gameObject());
    }
    show(CanvasObj.ParkingUI, false);
    show(CanvasObj.GamePlayScreen, false);
    show(CanvasObj.ResumeCount, false);

    health = 100;
    reSpawnCount = 0;
    IsJumping = false;
    if (VehicleController* vc = playerController()) vc->killEngine();

    // Applies in every mode, races included, and uses the level number as the index: level 5 takes
    // entry 5, level 6 keeps the vehicle's own values. A negative number or a short table changes
    // nothing.
    if (level <= 5)
        if (vehicleSpecValues* handling = at(LevelCarSpecValues, level)) {
            if (VehicleController* vc = playerController()) vc->maxspeed = handling->speed;
            if (Rigidbody* rb = playerBody()) rb->setAngularDrag(handling->angularDrag);
        }

    // The world's look.
    const int env = DataStorage::Current_Env();
    // A world without a sky of its own keeps the current one.
    if (std::shared_ptr<Material>* sky = at(SkyBox_Unique, env); sky && *sky) RenderSettings::setSkybox(*sky);
    // The order is the world number: 0 city, 1 galaxy, 2 mountain, 3 last. Env 2 therefore puts
    // mountainTexture on the track, and numbers outside 0 to 3 leave the material alone.
    const std::shared_ptr<Texture>* trackTextures[] = {&cityTexture, &glaxyTexture, &mountainTexture, &lastTexture};
    if (TrackMaterial && env >= 0 && env < 4) putTrackTexture(*TrackMaterial, *trackTextures[env]);
    // The light lives for the whole program, not per scene: the other worlds take the scene's own
    // intensity back, or a world 5 or 6 run would leave its light on every later run.
    RenderSettings::setAmbientIntensity(env == World::Stunt ? 1.5f : env == World::SciFi ? 0.5f : kSceneAmbientIntensity);

    // Level 5 passes both this test and the handling test above. Worlds not named below keep the
    // camera's clip distance.
    if (level > 4) {
        if (auto* mh = getComponent<MaterialsHandling>()) mh->MaterialUpdate(env);
        if (engine::Camera* c = cameraOf(Mcamera)) {
            if (env == World::City || env == World::Galaxy) c->farClipPlane = 2000;
            else if (env == World::Mountain) c->farClipPlane = 30000;
        }
    }
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->MusicHandling(true);
        sm->SoundHandling(true);
    }
    // Has to follow the world's look, since the dragon sky and track texture replace those just
    // set.
    if (mode == Mode::Dragon) {
        if (dragonModeSkyBox) RenderSettings::setSkybox(dragonModeSkyBox);
        if (TrackMaterial) putTrackTexture(*TrackMaterial, dragonTexture);
        show(dragonModeParticles, true);
        // The nitro button is the gauge's grandparent.
        if (NOSFillBar)
            if (Transform* p = NOSFillBar->transform().parent(); p && p->parent()) p->parent()->gameObject().setActive(false);
    }
    // With no co_await in the body, this statement is what makes the function a coroutine; it
    // cannot be dropped as a redundant return.
    co_return;
}

// Called from MainScript::reflect. SetupGame is left out: it returns a routine, which scene events
// cannot hold.
void MainScript::reflectSetup(TypeInfo<MainScript>& t) {
    t.method("AfterEndModeCutScene", &MainScript::AfterEndModeCutScene);
}

} // namespace game
