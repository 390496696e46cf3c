/*
 * Gathers the player's touch, keyboard and gamepad state and yields one set of drive inputs from
 * whichever device came into use last. Setters store the raw state and then call refresh(), which
 * notes when each device leaves neutral; inputs() picks the latest one still in use and recomputes
 * its values on each call. Enabling a component makes it the current one, and on-screen buttons
 * send their presses there. Keys bound to a button go to a shared hook instead of the driving
 * keys.
 */
#include "engine/vehicle/vehicle_input.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// Fetched as an engine service, so the current component belongs to the running engine rather than
// to the process.
struct InputRegistry {
    Ref<VehicleInput> current;
};
InputRegistry& inputRegistry() { return Engine::current().service<InputRegistry>(); }

// Unlike the registry, the hook is one static for the whole process and does not depend on an
// engine being there.
VehicleInput::ButtonHook& buttonHook() {
    static VehicleInput::ButtonHook hook;
    return hook;
}

std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so a plain char above 127 has
    // to go through unsigned char first.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// The engine is checked first because the registry is reached through it. A registered component
// that is inactive or disabled counts as none, so callers must expect null.
VehicleInput* VehicleInput::current() {
    if (!Engine::tryCurrent()) return nullptr;
    VehicleInput* vi = inputRegistry().current.get();
    return vi && vi->isActiveAndEnabled() ? vi : nullptr;
}

void VehicleInput::setButtonHook(ButtonHook hook) { buttonHook() = std::move(hook); }

// The last one enabled wins. When it is disabled, no earlier one takes its place until some
// component is enabled again.
void VehicleInput::onEnable() { inputRegistry().current = this; }

void VehicleInput::onDisable() {
    releaseAll();
    // Only the current component clears the entry; disabling an older one must not unseat its
    // successor.
    if (inputRegistry().current.get() == this) inputRegistry().current.reset();
}

void VehicleInput::releaseAll() {
    gas_ = brake_ = left_ = right_ = handBrake_ = nitro_ = false;
    wheel_ = 0;
    tilt_ = tiltNeutral_;   // a held phone reads its neutral position until the next reading
    kUp_ = kDown_ = kLeft_ = kRight_ = kHand_ = kNitro_ = false;
    padSteer_ = padThrottle_ = padBrake_ = 0;
    padHand_ = padNitro_ = false;
    boundDown_.clear();
    // Runs after all the state is cleared, so the devices are judged on the final values and not
    // on a half-reset mix.
    refresh();
}

void VehicleInput::setTouch(bool& flag, bool on) {
    flag = on;
    refresh();
}

void VehicleInput::setWheelAngle(float angle) {
    // The finite check comes first because std::clamp would let NaN through. The range is -1..1, a
    // share of full lock rather than degrees.
    wheel_ = std::clamp(std::isfinite(angle) ? angle : 0.0f, -1.0f, 1.0f);
    refresh();
}

void VehicleInput::setTilt(float accelerometerX) {
    // Left unclamped here: touchInputs() clamps the steering after taking off the neutral position
    // and scaling.
    tilt_ = std::isfinite(accelerometerX) ? accelerometerX : 0.0f;
    refresh();
}

void VehicleInput::calibrateTilt() {
    tiltNeutral_ = tilt_;
    refresh();
}

void VehicleInput::setMobileScheme(int value) {
    if (value < 0 || value > 2) return;
    scheme = MobileScheme(value);
    // Choosing Tilt, even when it is already chosen, takes the present reading as straight ahead,
    // so the car does not swerve at the switch.
    if (scheme == MobileScheme::Tilt) tiltNeutral_ = tilt_;
    refresh();
}

// Keys match whatever their case, and binding a key again replaces its button rather than adding a
// second entry.
void VehicleInput::bindKey(const std::string& key, const std::string& buttonPath) {
    for (auto& b : keyBindings)
        if (lower(b.key) == lower(key)) {
            b.button = buttonPath;
            return;
        }
    keyBindings.push_back({key, buttonPath});
}

void VehicleInput::onKey(const std::string& name, bool down) {
    const std::string k = lower(name);
    // Bound keys press their on-screen button, once per press (key repeat is ignored).
    for (auto& b : keyBindings) {
        // An entry with an empty button path is passed over, which leaves the key free for its
        // driving function.
        if (lower(b.key) != k || b.button.empty()) continue;
        GameObject* button = GameObject::find(b.button);
        if (!button || !buttonHook()) {
            Log::debug("key " + name + ": button " + b.button + (button ? " has no hook" : " not found"));
            // Leaves the loop, not the method: with no button or hook to serve, the key still
            // works as a driving key below.
            break;
        }
        auto it = std::find(boundDown_.begin(), boundDown_.end(), k);
        const bool wasDown = it != boundDown_.end();
        // Drops repeats as well as a release with no recorded press, so the hook sees strict down
        // and up pairs.
        if (down == wasDown) return;
        if (down) boundDown_.push_back(k);
        else boundDown_.erase(it);
        buttonHook()(*button, down);
        return;
    }
    if (k == "up" || k == "arrowup" || k == "w") kUp_ = down;
    else if (k == "down" || k == "arrowdown" || k == "s") kDown_ = down;
    else if (k == "left" || k == "arrowleft" || k == "a") kLeft_ = down;
    else if (k == "right" || k == "arrowright" || k == "d") kRight_ = down;
    else if (k == "space") kHand_ = down;
    else if (k == "shift" || k == "leftshift" || k == "rightshift") kNitro_ = down;
    else return;
    refresh();
}

void VehicleInput::setGamepad(float steer, float throttle, float brake) {
    padSteer_ = std::clamp(steer, -1.0f, 1.0f);
    padThrottle_ = std::clamp(throttle, 0.0f, 1.0f);
    padBrake_ = std::clamp(brake, 0.0f, 1.0f);
    refresh();
}

void VehicleInput::setGamepadButtons(bool handBrake, bool nitro) {
    padHand_ = handBrake;
    padNitro_ = nitro;
    refresh();
}

bool VehicleInput::neutral(const DriveInputs& in) {
    // Exact comparison with 0 works because the dead zones in the input methods return exactly 0.
    // Pad pedals have no dead zone, so the slightest pull counts as use.
    return in.throttle == 0 && in.brake == 0 && in.steer == 0 && in.handBrake == 0 && !in.nitro;
}

DriveInputs VehicleInput::touchInputs() const {
    DriveInputs in;
    // Returns neutral, which also takes touch out of the choice of active device.
    if (!controllerTypeMobile) return in;
    in.throttle = gas_ ? 1.0f : 0.0f;
    in.brake = brake_ ? 1.0f : 0.0f;
    in.handBrake = handBrake_ ? 1.0f : 0.0f;
    in.nitro = nitro_;
    switch (scheme) {
        case MobileScheme::TouchScreen: in.steer = float(right_) - float(left_); break;
        case MobileScheme::SteeringWheel: in.steer = std::fabs(wheel_) > wheelDeadZone ? wheel_ : 0.0f; break;
        case MobileScheme::Tilt: {
            // Measured from the neutral position; the dead zone keeps a steady hand from steering.
            const float t = tilt_ - tiltNeutral_;
            // Example: neutral 0.3, reading 0.5, dead zone 0.1 and sensitivity 2 give t = 0.2 and
            // a steer of 0.4. The dead zone is compared before scaling and is not subtracted.
            in.steer = std::fabs(t) > tiltDeadZone ? std::clamp(t * tiltSensitivity, -1.0f, 1.0f) : 0.0f;
            break;
        }
    }
    return in;
}

DriveInputs VehicleInput::keyboardInputs() const {
    DriveInputs in;
    in.throttle = kUp_ ? 1.0f : 0.0f;
    in.brake = kDown_ ? 1.0f : 0.0f;
    // Left and right together cancel to 0; with no other key held, the keyboard then counts as not
    // in use.
    in.steer = float(kRight_) - float(kLeft_);
    in.handBrake = kHand_ ? 1.0f : 0.0f;
    in.nitro = kNitro_;
    return in;
}

DriveInputs VehicleInput::gamepadInputs() const {
    DriveInputs in;
    in.throttle = padThrottle_;
    in.brake = padBrake_;
    in.steer = std::fabs(padSteer_) > 0.1f ? padSteer_ : 0.0f;   // stick dead zone
    in.handBrake = padHand_ ? 1.0f : 0.0f;
    in.nitro = padNitro_;
    return in;
}

// Must follow every change of raw state. A device is stamped only when it goes from neutral to
// used, so holding a key does not make it newer.
void VehicleInput::refresh() {
    auto update = [this](Device& d, const DriveInputs& in) {
        const bool used = !neutral(in);
        if (used && !d.inUse) d.since = ++clock_;
        d.inUse = used;
    };
    update(touch_, touchInputs());
    update(keyboard_, keyboardInputs());
    update(gamepad_, gamepadInputs());
}

// The highest stamp among devices in use wins. Example: keyboard stamped 1, then gamepad stamped
// 2, gives the gamepad; once the pad returns to neutral, the still-held keyboard takes over again.
// The stamp is incremented before use, so a used device beats the starting 0.
InputDevice VehicleInput::activeDevice() const {
    InputDevice best = InputDevice::None;
    uint64_t since = 0;
    auto consider = [&](const Device& d, InputDevice which) {
        if (d.inUse && d.since > since) {
            since = d.since;
            best = which;
        }
    };
    consider(touch_, InputDevice::Touch);
    consider(keyboard_, InputDevice::Keyboard);
    consider(gamepad_, InputDevice::Gamepad);
    return best;
}

// One device supplies the whole set; a pad's steering is never mixed with the keyboard's throttle.
DriveInputs VehicleInput::inputs() const {
    switch (activeDevice()) {
        case InputDevice::Touch: return touchInputs();
        case InputDevice::Keyboard: return keyboardInputs();
        case InputDevice::Gamepad: return gamepadInputs();
        case InputDevice::None: break;
    }
    return {};
}

void VehicleInput::reflect(TypeInfo<VehicleInput>& t) {
    t.field("controllerTypeMobile", &VehicleInput::controllerTypeMobile)
        .field("scheme", &VehicleInput::scheme)
        .field("tiltSensitivity", &VehicleInput::tiltSensitivity)
        .field("tiltDeadZone", &VehicleInput::tiltDeadZone)
        .field("wheelDeadZone", &VehicleInput::wheelDeadZone)
        .field("keyBindings", &VehicleInput::keyBindings)
        .method("pressGas", &VehicleInput::pressGas)
        .method("releaseGas", &VehicleInput::releaseGas)
        .method("pressBrake", &VehicleInput::pressBrake)
        .method("releaseBrake", &VehicleInput::releaseBrake)
        .method("pressLeft", &VehicleInput::pressLeft)
        .method("releaseLeft", &VehicleInput::releaseLeft)
        .method("pressRight", &VehicleInput::pressRight)
        .method("releaseRight", &VehicleInput::releaseRight)
        .method("pressHandBrake", &VehicleInput::pressHandBrake)
        .method("releaseHandBrake", &VehicleInput::releaseHandBrake)
        .method("pressNitro", &VehicleInput::pressNitro)
        .method("releaseNitro", &VehicleInput::releaseNitro)
        .method("setWheelAngle", &VehicleInput::setWheelAngle)
        .method("setTilt", &VehicleInput::setTilt)
        .method("calibrateTilt", &VehicleInput::calibrateTilt)
        .method("setMobileScheme", &VehicleInput::setMobileScheme)
        .method("onKey", &VehicleInput::onKey)
        .method("setGamepad", &VehicleInput::setGamepad)
        .method("bindKey", &VehicleInput::bindKey)
        .method("releaseAll", &VehicleInput::releaseAll);
}

// ---- touch button -----------------------------------------------------------------------------

namespace {
void setRole(VehicleInput& vi, TouchRole role, bool down) {
    switch (role) {
        case TouchRole::Gas: down ? vi.pressGas() : vi.releaseGas(); break;
        case TouchRole::Brake: down ? vi.pressBrake() : vi.releaseBrake(); break;
        case TouchRole::Left: down ? vi.pressLeft() : vi.releaseLeft(); break;
        case TouchRole::Right: down ? vi.pressRight() : vi.releaseRight(); break;
        case TouchRole::HandBrake: down ? vi.pressHandBrake() : vi.releaseHandBrake(); break;
        case TouchRole::Nitro: down ? vi.pressNitro() : vi.releaseNitro(); break;
    }
}
} // namespace

void VehicleTouchButton::press() {
    if (!isActiveAndEnabled() || pressed_) return;
    VehicleInput* vi = VehicleInput::current();
    if (!vi) return;
    // Set only once a current input exists, so a press that reached nobody leaves the button up
    // and its release does nothing.
    pressed_ = true;
    setRole(*vi, role, true);
}

// Does not ask whether the button is enabled, so one disabled while held can still let go. The
// role is read again here and must not change during a press, or a different control would be
// released.
void VehicleTouchButton::release() {
    if (!pressed_) return;
    pressed_ = false;
    if (VehicleInput* vi = VehicleInput::current()) setRole(*vi, role, false);
}

void VehicleTouchButton::reflect(TypeInfo<VehicleTouchButton>& t) {
    t.field("role", &VehicleTouchButton::role)
        .property("pressed", &VehicleTouchButton::pressed)
        .method("press", &VehicleTouchButton::press)
        .method("release", &VehicleTouchButton::release);
}

} // namespace engine
