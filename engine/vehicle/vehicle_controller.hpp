#pragma once
// A car on ray-cast wheels. The chassis is the object's Rigidbody (added if missing) with its
// colliders (a box from the wheel layout if it has none); the wheels are data. Each fixed step the
// controller takes one set of inputs — held inputs (automation) first, else the AI driver on the
// same object, else the player's VehicleInput — and turns them into drive, brake and steering.
//
// Sound seam: enginePitch() follows the revs and engineVolume is game-set; when `engineSound`
// names a component (an audio source), its reflected "pitch" and "volume" fields are written every
// frame (volume 0 while the engine is off).
#include <memory>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/vehicle/camera_settings.hpp"
#include "engine/vehicle/drive_inputs.hpp"

namespace engine {

class Rigidbody;
class AIDriver;

struct WheelSettings {
    static constexpr const char* recordName = "WheelSettings";
    Vec3 position{0};        // top of the suspension, in the vehicle's frame
    float radius = 0.36f;
    bool steer = false;
    bool drive = false;
    bool handBrake = false;
    Ref<Transform> visual;   // optional: posed from the wheel every frame
    static void reflect(TypeInfo<WheelSettings>& t);
};

struct WheelState {
    bool grounded = false;
    float compression = 0;   // 0 at rest length, 1 fully compressed
    Vec3 contactPoint{0};
    float rotation = 0;      // radians rolled
};

class VehicleController final : public Behaviour {
public:
    VehicleController();
    ~VehicleController() override;

    // ---- data (tuning; changes to the layout need rebuild()) ----
    std::vector<WheelSettings> wheels;   // empty: four wheels from the default layout
    float mass = 1800.0f;                // kg, given to the chassis body
    Vec3 centerOfMass{0, -0.3f, 0.1f};   // in the vehicle's frame; low keeps it upright
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 30.0f;   // spring rate per kg of chassis, per wheel
    float suspensionCompressionDamping = 2.4f;
    float suspensionRelaxationDamping = 3.2f;
    float suspensionTravel = 0.3f;       // metres
    float friction = 2.2f;               // tyre grip (slip limit)
    float rollInfluence = 0.05f;         // how much side grip rolls the body (0 none .. 1 full)
    float antiRoll = 9000.0f;            // N per unit of compression difference across an axle
    float engineTorque = 4200.0f;        // N·m at the driven wheels together
    float brakeTorque = 7000.0f;         // N·m over all wheels
    float handBrakeTorque = 9000.0f;     // N·m over the hand-brake wheels
    float rollingResistance = 300.0f;    // N while coasting
    float maxSteerAngle = 32.0f;         // degrees at a standstill
    float highSpeedSteerAngle = 10.0f;   // degrees at top speed
    float steerSpeed = 4.0f;             // full locks per second
    float maxspeed = 180.0f;             // km/h: the engine never drives past it
    float maxReverseSpeed = 35.0f;       // km/h
    bool reverseOnBrake = true;          // the player's (or a hold's) brake at a standstill backs up
    float overspeedDeceleration = 8.0f;  // m/s² while above maxspeed on the ground

    // ---- nitro ----
    float nitroReserve = 1.0f;           // 0..1; the dashboard gauge shows it
    float nitroDrainRate = 0.25f;        // per second while boosting
    float nitroRefillRate = 0.08f;       // per second otherwise
    float nitroForce = 0.8f;             // extra drive, as a share of the engine's

    // ---- engine sound ----
    float idlePitch = 0.8f;
    float maxPitch = 2.0f;
    int gearCount = 5;
    float engineVolume = 1.0f;
    Ref<Component> engineSound;

    bool canControl = true;              // false: inputs are ignored (the car rolls)
    bool usePlayerInput = true;          // take VehicleInput when no AI or hold drives
    ChaseCameraSettings cameraSettings;  // what ChaseCamera::applyTargetSettings takes over

    // ---- state ----
    float speed() const;                 // km/h, length of the chassis velocity
    float forwardSpeed() const;          // km/h along the nose, negative backing up
    bool engineRunning() const { return engineRunning_; }
    void killEngine() { engineRunning_ = false; }
    void startEngine() { engineRunning_ = true; }
    void killOrStartEngine(bool kill) { engineRunning_ = !kill; }
    float enginePitch() const { return pitch_; }
    float revs() const { return revs_; }          // 0..1 within the current gear
    bool nitroActive() const { return nitroActive_; }
    bool isGrounded() const;                       // at least two wheels touch
    const DriveInputs& appliedInputs() const { return applied_; }
    int wheelCount() const;
    WheelState wheelState(int index) const;
    Rigidbody* rigidbody() const;

    // ---- control ----
    // Automation: these inputs replace player and AI inputs until released.
    void holdInputs(float throttle, float brake, float steer, float handBrake);
    void releaseHeldInputs();
    bool inputsHeld() const { return held_; }
    // Puts the car at a pose with no motion and the suspension at rest.
    void resetTo(const Vec3& position, const Quat& rotation);
    // Rebuilds the wheels from the data (also done on the first step).
    void rebuild();

    // The player's vehicle: the last enabled one that takes player input.
    static VehicleController* current();
    void makeCurrent();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    static void reflect(TypeInfo<VehicleController>& t);

    struct Impl;

private:
    bool ensureBuilt();
    DriveInputs gatherInputs(float dt);
    void drive(const DriveInputs& in, float dt);
    void updateSound(float dt);
    void poseWheelVisuals();
    // Keeps the vehicle's contact shadow on the ground while it flies (see ContactShadow::dropTo).
    void groundShadow();

    std::unique_ptr<Impl> impl_;
    bool engineRunning_ = true;
    bool held_ = false;
    DriveInputs heldInputs_, applied_;
    float steerAngle_ = 0;   // degrees, smoothed
    float pitch_ = 0.8f, revs_ = 0;
    bool nitroActive_ = false, nitroLatched_ = false;
    bool dirty_ = true;
    bool pedalReverses_ = false;   // this step's inputs came from a player or a hold
};

} // namespace engine
