/*
 * Turns SDL events into UI pointer calls, vehicle input and back-key changes. handle() is the
 * entry: mouse and finger events go through pointer(), which scales window coordinates with the
 * sizes given to setGeometry(), while controller events lead to refreshPad(), which re-reads every
 * open pad. What is held lives in mouseDown_, fingers_ and padBack_, and releaseAll() clears all
 * three together with the receivers' state. update() works the other way, from the game's
 * vibration count to the pads' motors.
 */
#include "app/window/window_input.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/key_presses.hpp"
#include "engine/ui/ui_screen.hpp"
#include "engine/vehicle/vehicle_input.hpp"

namespace app {

using namespace engine;

namespace {

// SDL axes run from -32768 to 32767, so full left gives about -1.00003 and the clamp brings it
// back to -1.
float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    const float v = float(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

// A stick at rest is never exactly centred.
float deadZone(float v, float dz = 0.15f) {
    // Subtracting the threshold before rescaling keeps the output continuous at the edge and still
    // reaching 1: 0.15 gives 0, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and 1 gives 1.
    if (std::abs(v) < dz) return 0;
    return (v - std::copysign(dz, v)) / (1.0f - dz);
}

} // namespace

WindowInput::WindowInput() = default;

// Closing a controller needs SDL's controller subsystem, so this object has to go before SDL is
// shut down.
WindowInput::~WindowInput() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
}

// Sizes are held at 1 or more because pointer() and the wheel case divide by the window size; a
// zero size would otherwise put infinities or NaN into the pointer position.
void WindowInput::setGeometry(int windowW, int windowH, int renderW, int renderH) {
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    renderW_ = std::max(renderW, 1);
    renderH_ = std::max(renderH, 1);
}

std::string WindowInput::keyName(int key) {
    switch (key) {
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_SPACE: return "Space";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return "Shift";
    default: break;
    }
    // SDL's letter and digit key codes are consecutive ASCII values, so an offset is enough:
    // SDLK_c is 2 past SDLK_a and gives "C".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char('0' + (key - SDLK_0)));
    return {};
}

// With no current engine the event is dropped. With a 1280 wide window and a 2560 wide render, x =
// 640 becomes render pixel 1280 before the UI screen maps it to the layout.
void WindowInput::pointer(int id, float x, float y, int phase) {
    Engine* eng = Engine::tryCurrent();
    if (!eng) return;
    // Window units → render pixels → reference-layout pixels.
    const Vec2 px(x * float(renderW_) / float(windowW_), y * float(renderH_) / float(windowH_));
    const Vec2 ref = eng->service<UiScreen>().screenToReference(px);
    EventSystem& ev = eng->service<EventSystem>();
    if (phase == 0) ev.pointerDown(id, ref);
    else if (phase == 1) ev.pointerMove(id, ref);
    else ev.pointerUp(id, ref);
}

// Only a finger going down may create an entry. A move or lift of an unknown finger, such as one
// still touching after releaseAll(), gets -1 and is ignored by handle().
int WindowInput::fingerPointer(int64_t finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest id no finger holds, so ids stay small across many touches.
    auto taken = [this](int candidate) {
        for (auto& [f, p] : fingers_)
            if (p == candidate) return true;
        return false;
    };
    // Starts at 1 because 0 is the mouse. With fingers on 1 and 2, lifting the first frees 1, and
    // the next touch takes it again.
    int id = 1;
    while (taken(id)) ++id;
    fingers_[finger] = id;
    return id;
}

bool WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL also synthesises mouse events from touches; they are refused here since the finger
        // events already report the same touch.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        mouseDown_ = true;
        pointer(kMousePointer, float(e.button.x), float(e.button.y), 0);
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        pointer(kMousePointer, float(e.motion.x), float(e.motion.y), 1);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        // A release without a press on record, as after releaseAll(), is consumed but sends no
        // pointerUp.
        if (!mouseDown_) return true;
        mouseDown_ = false;
        pointer(kMousePointer, float(e.button.x), float(e.button.y), 2);
        return true;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        Engine* eng = Engine::tryCurrent();
        if (!eng) return true;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // A flipped wheel reports its amounts with the opposite sign, so both axes are negated to
        // give one direction everywhere.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        const Vec2 px(float(mx) * float(renderW_) / float(windowW_), float(my) * float(renderH_) / float(windowH_));
        eng->service<EventSystem>().scroll(eng->service<UiScreen>().screenToReference(px),
                                           Vec2(float(e.wheel.x), float(e.wheel.y)) * flip);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2;
        const int id = fingerPointer(int64_t(e.tfinger.fingerId), phase == 0);
        if (id < 0) return true;
        // Finger positions are fractions of the window.
        pointer(id, e.tfinger.x * float(windowW_), e.tfinger.y * float(windowH_), phase);
        // Erased only after the pointerUp was sent, so the id can't be reused before its release
        // is delivered.
        if (phase == 2) fingers_.erase(int64_t(e.tfinger.fingerId));
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
            if (!e.key.repeat) Device::setBackKey(down);
            return true;
        }
        // Auto-repeat is swallowed, so a held key counts as one press.
        if (e.key.repeat) return true;
        const std::string name = keyName(e.key.keysym.sym);
        if (name.empty()) return false;
        if (VehicleInput* vi = VehicleInput::current()) vi->onKey(name, down);
        // The few game behaviours that read keys directly see this frame's presses.
        if (down) engine::KeyPresses::press(name);
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // For an added device, which is a device index; for a removed one it is the instance id.
        // The map is therefore keyed by the id read from the opened joystick.
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (!c) return true;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (controllers_.count(id)) {
            SDL_GameControllerClose(c);   // already open (announced at start and again)
            return true;
        }
        controllers_[id] = c;
        const char* name = SDL_GameControllerName(c);
        Log::info(std::string("game controller connected: ") + (name ? name : "?"));
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = controllers_.find(e.cdevice.which);
        if (it != controllers_.end()) {
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
            Log::info("game controller disconnected");
            // Runs after the erase, so the closed handle isn't read and whatever that pad was
            // holding is let go.
            refreshPad();
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        refreshPad();
        return true;
    default: return false;
    }
}

// Rebuilds the whole state from all pads instead of applying one event. Steering adds up and is
// clamped (0.8 and 0.7 give 1, opposite sticks cancel), triggers take the strongest, and A or X
// counts as a full trigger.
void WindowInput::refreshPad() {
    float steer = 0, throttle = 0, brake = 0;
    bool hand = false, nitro = false, back = false;
    for (auto& [id, c] : controllers_) {
        steer += deadZone(axis(c, SDL_CONTROLLER_AXIS_LEFTX));
        throttle = std::max(throttle, axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        brake = std::max(brake, axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A)) throttle = 1;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X)) brake = 1;
        hand = hand || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        nitro = nitro || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ||
                SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_Y);
        back = back || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) ||
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_BACK);
    }
    // Sent only on a change, so stick movement doesn't overwrite a back key held through Escape.
    if (back != padBack_) {
        padBack_ = back;
        Device::setBackKey(back);
    }
    if (VehicleInput* vi = VehicleInput::current()) {
        vi->setGamepad(std::clamp(steer, -1.0f, 1.0f), throttle, brake);
        vi->setGamepadButtons(hand, nitro);
    }
}

void WindowInput::releaseAll() {
    if (Engine* eng = Engine::tryCurrent()) eng->service<EventSystem>().cancelAll();
    mouseDown_ = false;
    fingers_.clear();
    if (VehicleInput* vi = VehicleInput::current()) vi->releaseAll();
    // Checks the device as well as padBack_, because Escape sets the back key without touching
    // padBack_.
    if (padBack_ || Device::backKey()) Device::setBackKey(false);
    padBack_ = false;
}

void WindowInput::update() {
    // Compares a running count, so several vibrations between two calls give one 250 ms rumble.
    // The count is stored even with no pad connected, so one plugged in later doesn't rumble for
    // old vibrations.
    const int v = PlatformRecord::current().vibrations;
    if (v == vibrationsSeen_) return;
    vibrationsSeen_ = v;
    // A phone's single buzz: both motors, briefly.
    for (auto& [id, c] : controllers_) SDL_GameControllerRumble(c, 0xC000, 0xC000, 250);
}

} // namespace app
