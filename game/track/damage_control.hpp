#pragma once
// The vehicle's trigger handler: what touching a track object does, chosen by the handler's own tag
// ("Player" on the vehicle, "chainCollider" on a chain hook) and the tag of what it touched. It
// reports to the gameplay controller only through the controller's flags and sounds.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ease.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/ui/ui_trigger.hpp"
#include "game/run/run_context.hpp"
#include "game/track/track_common.hpp"

namespace engine {
class Material;
class MeshRenderer;
class SplinePath;
} // namespace engine

namespace game {

using namespace engine;

// One vehicle's materials as the garage recolours them.
struct vehicleTextures {
    static constexpr const char* recordName = "vehicleTextures";
    Ref<MeshRenderer> bodyRenderer, StickerRenderer, TyreRenderer;
    std::shared_ptr<Material> bodyMaterial, stickerMaterial, tyreMaterial;
    static void reflect(TypeInfo<vehicleTextures>& t);
};

// One vehicle's tyre objects.
struct vehicleTyres {
    static constexpr const char* recordName = "vehicleTyres";
    std::vector<Ref<GameObject>> tyres;
    static void reflect(TypeInfo<vehicleTyres>& t);
};

class DamageControl : public Behaviour, public UiOverlapListener {
public:
    static Ref<DamageControl> instance;   // the last created (the vehicle's in a run)

    std::vector<Ease> type;               // only the first is used (garage tyre pop-in)
    int CoinsCount = 0;
    int counter = 0;                      // colour swatches applied in the garage
    Ref<Transform> MagnetPuller;
    std::vector<vehicleTextures> VehicleTextures;
    std::vector<vehicleTyres> VehicleTyres;
    float animSpeed = 0;
    bool isSplineEnable = false, isSplineEnable_loop = false;

    void awake() override;
    void onEnable() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    // The garage's customisation marker (own tag "marker"): a list item slid under it is applied.
    void onUiTriggerEnter(UiTrigger& other) override;
    void onUiTriggerExit(UiTrigger& other) override;
    void MarkerEnter(GameObject* item);
    void MarkerExit(GameObject* item);

    // The entry and the exit of one contact, by the two tags (what the engine's trigger calls run;
    // open to automation with the other collider's object).
    void Enter(GameObject* other);
    void Exit(GameObject* other);

    // ---- pickups and hazards, each with the touched object ----
    void TakeCoin(GameObject* coin);
    void BreakProp(GameObject* prop);          // may wait a frame first (see the .cpp)
    void FanBlast();
    void PlaneBlast(GameObject* planePart);   // hides the plane 0.5 s later
    void DrumsScatter(GameObject* drums);
    void FanRingCollapse(GameObject* ring);
    void FreezeZ(GameObject* limit);

    // ---- scripted rides ----
    void changeToRotZeroX(GameObject* other);
    void planLandingPoint(GameObject* other);
    void splineEntry(const std::string& tag, GameObject* other);   // the rides, cameras and speed cut
    void rechangeSpeed(GameObject* other);
    void balloonBasket(GameObject* basket);
    // Where a balloon flies once it has the vehicle (its local position; content places the
    // balloon's parent so this is where the flight should end) and how long it takes.
    static Vec3 balloonDestination();
    static constexpr float kBalloonFlight = 6;
    // The ride routines, one per ride tag, each along the ride trigger's path (damage_control_rides.cpp).
    Routine HandleSplineAniation(Ref<SplinePath> path);
    Routine HandleSplineAniation_Level5(Ref<SplinePath> path);
    Routine HandleSplineAniation_Level5_1(Ref<SplinePath> path);
    Routine HandleSplineAniation_Level8(Ref<SplinePath> path);
    // While a ride runs: the camera rig looks at the vehicle, and a loop ride holds its yaw.
    void lateUpdate() override;

    static void reflect(TypeInfo<DamageControl>& t);

    struct Ride;   // what sets the four rides apart

private:
    Routine entryRoutine(Ref<GameObject> other);
    Routine breakPropRoutine(Ref<GameObject> prop, bool waitFrame);
    Routine planeBlastRoutine(Ref<GameObject> plane);
    void startRide(const Ride& kind, GameObject& trigger);
    Routine rideRoutine(Ref<SplinePath> path, const Ride& kind);
    Routine balloonRoutine(Ref<GameObject> balloon);
    void breakPropNow(GameObject& prop);
    bool ownIs(const char* tag) const { return gameObject().compareTag(tag); }
    ContactSet contacts_;
    RunLink runLink_;
};

} // namespace game
