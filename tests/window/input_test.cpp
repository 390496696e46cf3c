// Window input: mouse and fingers become UI pointers in reference-layout pixels, keys and a game
// controller drive the vehicle kit's input and the back key, and controllers come and go.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "app/window/window_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_screen.hpp"
#include "engine/vehicle/vehicle_input.hpp"

using namespace engine;
using app::WindowInput;

namespace {

// Hand-built SDL events go straight into input.handle, and the tests read the effect back from
// buttons, VehicleInput or Device; only the controller test goes through SDL's own queue. Each
// test creates its objects, steps the engine once, and only then sends events.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        auto* canvas = GameObject::create("Canvas");
        RectTransform::of(*canvas);
        canvas->addComponent<Canvas>();
        canvasObj = canvas;
        // The window is half the render size in each direction (as on a HiDPI screen).
        engine->service<UiScreen>().setSize(1280, 720);
        input.setGeometry(640, 360, 1280, 720);
    }
    // A button covering a rectangle of the reference layout; counts its clicks.
    Button* button(const char* name, Vec2 topLeft, Vec2 size, int* clicks) {
        auto* go = GameObject::create(name, &canvasObj->transform());
        RectTransform& rt = RectTransform::of(*go);
        // Anchor and pivot both sit at the top left corner with y growing upwards, so the downward
        // topLeft.y is negated for the position. For (400, 200) and size (200, 100) the anchored
        // position is (400, -200), and the button covers x 400 to 600 and y 200 to 300 from the
        // top.
        rt.anchorMin = rt.anchorMax = Vec2(0, 1);
        rt.pivot = Vec2(0, 1);
        rt.sizeDelta = size;
        rt.setAnchoredPosition(Vec2(topLeft.x, -topLeft.y));
        go->addComponent<Image>();
        auto* b = go->addComponent<Button>();
        // The listener keeps the bare pointer, so the caller's counter must outlive every click
        // that can still arrive.
        b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
    void send(SDL_Event e) { input.handle(e); }
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, and motion and button events keep x and y in different members, so
        // the type decides which one is filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x, e.button.y = y;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    }

    // Members are destroyed in reverse order, so input goes first, while the engine still exists.
    std::unique_ptr<Engine> engine;
    GameObject* canvasObj = nullptr;
    WindowInput input;
};

} // namespace

TEST_F(InputTest, AMouseClickLandsInReferencePixels) {
    int clicks = 0, missed = 0;
    button("Play", Vec2(400, 200), Vec2(200, 100), &clicks);
    button("Other", Vec2(0, 0), Vec2(100, 100), &missed);
    engine->step(1.0f / 60);
    // Reference (500, 250) is window (250, 125) here.
    send(mouse(SDL_MOUSEBUTTONDOWN, 250, 125));
    // The release falls on reference (504, 252): a small slip that stays inside the button still
    // counts as a click.
    send(mouse(SDL_MOUSEBUTTONUP, 252, 126));
    EXPECT_EQ(clicks, 1);
    // Reference (500, 250) in window pixels at full size would be outside the button.
    send(mouse(SDL_MOUSEBUTTONDOWN, 500, 250));
    // Doubled, this is reference (1000, 500), which lies on neither button.
    send(mouse(SDL_MOUSEBUTTONUP, 500, 250));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(missed, 0);
}

TEST_F(InputTest, TwoFingersHoldTwoButtonsAtOnce) {
    int a = 0, b = 0;
    Button* steer = button("Left", Vec2(0, 500), Vec2(200, 200), &a);
    Button* gas = button("Gas", Vec2(1080, 500), Vec2(200, 200), &b);
    engine->step(1.0f / 60);
    // Finger positions are fractions of the window.
    send(finger(SDL_FINGERDOWN, 11, 100.0f / 1280, 600.0f / 720));
    // Finger 22 lands on (1180, 600), the middle of Gas, while finger 11 still rests on Left, so
    // presses have to be kept apart by finger id.
    send(finger(SDL_FINGERDOWN, 22, 1180.0f / 1280, 600.0f / 720));
    EXPECT_TRUE(steer->isHeld());
    EXPECT_TRUE(gas->isHeld());
    send(finger(SDL_FINGERUP, 11, 100.0f / 1280, 600.0f / 720));
    EXPECT_FALSE(steer->isHeld());
    EXPECT_TRUE(gas->isHeld());
    EXPECT_EQ(a, 1);
    // Losing focus lets go of the rest without a click.
    input.releaseAll();
    EXPECT_FALSE(gas->isHeld());
    EXPECT_EQ(b, 0);
}

TEST_F(InputTest, KeysDriveTheVehicleAndEscapeIsTheBackKey) {
    auto* vi = GameObject::create("Input")->addComponent<VehicleInput>();
    engine->step(1.0f / 60);
    ASSERT_EQ(VehicleInput::current(), vi);
    send(key(SDL_KEYDOWN, SDLK_UP));
    send(key(SDL_KEYDOWN, SDLK_a));
    // No engine step lies between the key events and these checks, so a key has to change the
    // inputs at once.
    EXPECT_GT(vi->inputs().throttle, 0.5f);
    EXPECT_LT(vi->inputs().steer, -0.5f);
    send(key(SDL_KEYUP, SDLK_UP));
    EXPECT_EQ(vi->inputs().throttle, 0.0f);
    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(Device::backKeyDown());
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_FALSE(Device::backKey());
}

TEST(WindowInputKeys, NamesTheVehicleKitReads) {
    // Both shift keys share one name, and a key without a name gives an empty string.
    const std::pair<SDL_Keycode, const char*> table[] = {
        {SDLK_UP, "Up"}, {SDLK_LEFT, "Left"}, {SDLK_w, "W"}, {SDLK_p, "P"},     {SDLK_SPACE, "Space"},
        {SDLK_LSHIFT, "Shift"}, {SDLK_RSHIFT, "Shift"}, {SDLK_3, "3"}, {SDLK_F5, ""},
    };
    for (auto [k, name] : table) EXPECT_EQ(WindowInput::keyName(k), name) << k;
}

TEST_F(InputTest, AControllerComesDrivesAndGoes) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    auto* vi = GameObject::create("Input")->addComponent<VehicleInput>();
    engine->step(1.0f / 60);
    auto pump = [&] {
        // Values set on the virtual joystick become events only when SDL updates its controllers,
        // so the update has to come before the polling.
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handle(e);
    };
    pump();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pump();
    ASSERT_EQ(input.controllerCount(), 1);
    // SDL finds a joystick by instance id only while it is open, so a non-null result also shows
    // that input opened the controller when it handled the arrival.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joy, nullptr);

    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    EXPECT_GT(vi->inputs().steer, 0.9f);
    EXPECT_GT(vi->inputs().throttle, 0.9f);
    EXPECT_EQ(vi->activeDevice(), InputDevice::Gamepad);

    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
    pump();
    EXPECT_TRUE(Device::backKey());
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 0);
    pump();
    EXPECT_FALSE(Device::backKey());

    // Detaching takes the device index, not the instance id; the next pump delivers the removal
    // that brings the count back to 0.
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(input.controllerCount(), 0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
