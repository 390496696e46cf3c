#pragma once
// The player's controls as one input model. Sources: the on-screen touch buttons (pressed states
// set through operations such as pressGas()/releaseGas(), usually by a VehicleTouchButton on each
// button), a dragged on-screen steering wheel (an angle -1..1), tilt (the accelerometer's x
// reading), the keyboard (arrows / WASD) and a gamepad. Keyboard and gamepad count at all times;
// the touch sources only while the controller type is mobile, steering by the chosen scheme. When
// several are in use, the device taken up last wins at once.
//
// Keys bound to on-screen buttons (nitro = Shift, hand brake = Space, pause = P by default; the
// game sets the button paths) are not driving keys: onKey hands them to the button hook, which the
// UI module sets to fire the button's pointer-down/up events so the game's own handlers run. With
// no hook or no such button, Shift and Space fall back to nitro and hand brake.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/vehicle/drive_inputs.hpp"

namespace engine {

enum class MobileScheme { TouchScreen, SteeringWheel, Tilt };
enum class InputDevice { None, Touch, Keyboard, Gamepad };

struct KeyBinding {
    static constexpr const char* recordName = "KeyBinding";
    std::string key;      // "Shift", "Space", "P", ...
    std::string button;   // path of the on-screen button object ("Canvas/GamePlayScreen/NOS")
    static void reflect(TypeInfo<KeyBinding>& t) {
        t.field("key", &KeyBinding::key).field("button", &KeyBinding::button);
    }
};

class VehicleInput final : public Behaviour {
public:
    using ButtonHook = std::function<void(GameObject& button, bool down)>;

    bool controllerTypeMobile = true;
    MobileScheme scheme = MobileScheme::TouchScreen;
    float tiltSensitivity = 2.5f;   // accelerometer x of 0.4 is full lock
    float tiltDeadZone = 0.05f;
    float wheelDeadZone = 0.02f;
    std::vector<KeyBinding> keyBindings{{"Shift", ""}, {"Space", ""}, {"P", ""}};

    // The enabled input model of the running scenes (the last one enabled).
    static VehicleInput* current();
    // Set once by the UI module; shared by every engine of the program.
    static void setButtonHook(ButtonHook hook);

    // ---- touch ----
    void pressGas() { setTouch(gas_, true); }
    void releaseGas() { setTouch(gas_, false); }
    void pressBrake() { setTouch(brake_, true); }
    void releaseBrake() { setTouch(brake_, false); }
    void pressLeft() { setTouch(left_, true); }
    void releaseLeft() { setTouch(left_, false); }
    void pressRight() { setTouch(right_, true); }
    void releaseRight() { setTouch(right_, false); }
    void pressHandBrake() { setTouch(handBrake_, true); }
    void releaseHandBrake() { setTouch(handBrake_, false); }
    void pressNitro() { setTouch(nitro_, true); }
    void releaseNitro() { setTouch(nitro_, false); }
    void setWheelAngle(float angle);   // -1..1 from the dragged wheel; 0 when let go
    void setTilt(float accelerometerX);
    // Takes the latest tilt reading as the neutral position (the way the player holds the phone now).
    void calibrateTilt();
    float tiltNeutral() const { return tiltNeutral_; }
    float wheelAngle() const { return wheel_; }
    // The game's scheme switch (0 touch screen, 1 steering wheel, 2 tilt; others are ignored).
    // Choosing tilt takes the neutral position from the latest reading.
    void setMobileScheme(int value);

    // ---- keyboard and gamepad ----
    void onKey(const std::string& name, bool down);
    void setGamepad(float steer, float throttle, float brake);
    void setGamepadButtons(bool handBrake, bool nitro);
    void bindKey(const std::string& key, const std::string& buttonPath);

    // ---- result ----
    DriveInputs inputs() const;
    InputDevice activeDevice() const;
    void releaseAll();

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<VehicleInput>& t);

private:
    struct Device {
        bool inUse = false;
        uint64_t since = 0;   // when it was last taken up
    };
    void setTouch(bool& flag, bool on);
    void refresh();
    DriveInputs touchInputs() const;
    DriveInputs keyboardInputs() const;
    DriveInputs gamepadInputs() const;
    static bool neutral(const DriveInputs& in);

    bool gas_ = false, brake_ = false, left_ = false, right_ = false, handBrake_ = false, nitro_ = false;
    float wheel_ = 0, tilt_ = 0, tiltNeutral_ = 0;
    bool kUp_ = false, kDown_ = false, kLeft_ = false, kRight_ = false, kHand_ = false, kNitro_ = false;
    std::vector<std::string> boundDown_;
    float padSteer_ = 0, padThrottle_ = 0, padBrake_ = 0;
    bool padHand_ = false, padNitro_ = false;
    Device touch_, keyboard_, gamepad_;
    uint64_t clock_ = 0;
};

// The kit's touch control on an on-screen button: its press and release (bound to the button's
// pointer events) drive one role of the input model. While disabled it cannot be pressed.
enum class TouchRole { Gas, Brake, Left, Right, HandBrake, Nitro };

class VehicleTouchButton final : public Behaviour {
public:
    TouchRole role = TouchRole::Gas;
    void press();
    void release();
    bool pressed() const { return pressed_; }
    void onDisable() override { release(); }
    static void reflect(TypeInfo<VehicleTouchButton>& t);

private:
    bool pressed_ = false;
};

} // namespace engine
