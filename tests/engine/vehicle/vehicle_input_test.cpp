// The input model: each source, the scheme switch, the last device taking over, key bindings to
// on-screen buttons, and the touch-control component.
#include "vehicle_test_support.hpp"

using namespace engine;
using namespace vehtest;

namespace {

// Gives each test a VehicleInput of its own on a bare object. No car or ground is made here, so a
// test that needs them has to build them itself.
class InputTest : public VehicleTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it creates the engine and registers the
        // vehicle types that the object and component below rely on.
        VehicleTest::SetUp();
        vi = GameObject::create("Input")->addComponent<VehicleInput>();
    }
    void TearDown() override {
        // The hook is static and outlives the component. A test may have installed a lambda that
        // captures its own locals by reference, so it is cleared before the engine goes down.
        VehicleInput::setButtonHook(nullptr);
        VehicleTest::TearDown();
    }
    VehicleInput* vi = nullptr;
};

// One row of the table below. The act member is a plain function pointer, so its lambdas can't
// capture anything and must work through the VehicleInput they are given.
struct SourceCase {
    const char* name;
    MobileScheme scheme;
    void (*act)(VehicleInput&);
    DriveInputs expected;
    InputDevice device;
};

class Sources : public InputTest, public ::testing::WithParamInterface<SourceCase> {};

// Writes the scheme field directly instead of calling setMobileScheme, so no tilt neutral is taken
// and the tilt rows measure from the default position. The row name is streamed into each check to
// show which case failed.
TEST_P(Sources, EachSourceGivesItsInputs) {
    const SourceCase& c = GetParam();
    vi->scheme = c.scheme;
    c.act(*vi);
    const DriveInputs in = vi->inputs();
    EXPECT_FLOAT_EQ(in.throttle, c.expected.throttle) << c.name;
    EXPECT_FLOAT_EQ(in.brake, c.expected.brake) << c.name;
    EXPECT_FLOAT_EQ(in.steer, c.expected.steer) << c.name;
    EXPECT_FLOAT_EQ(in.handBrake, c.expected.handBrake) << c.name;
    EXPECT_EQ(in.nitro, c.expected.nitro) << c.name;
    EXPECT_EQ(vi->activeDevice(), c.device) << c.name;
}

using MS = MobileScheme;
// Expected values are in the order throttle, brake, steer, handBrake, nitro. Left and right held
// together cancel to steer 0, the wheel scheme takes -0.4 from the wheel although the left button
// is down, and a wheel angle of 3 is clamped to 1. Input inside a dead zone also leaves the device
// at None. The keyReleased row presses "Up" and releases "up", so key names must match regardless
// of case. The last lambda turns row names into test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    All, Sources,
    ::testing::Values(
        SourceCase{"touchGasRight", MS::TouchScreen, [](VehicleInput& v) { v.pressGas(); v.pressRight(); }, {1, 0, 1, 0, false}, InputDevice::Touch},
        SourceCase{"touchBrakeHandNitro", MS::TouchScreen, [](VehicleInput& v) { v.pressBrake(); v.pressHandBrake(); v.pressNitro(); }, {0, 1, 0, 1, true}, InputDevice::Touch},
        SourceCase{"touchBothSides", MS::TouchScreen, [](VehicleInput& v) { v.pressLeft(); v.pressRight(); v.pressGas(); }, {1, 0, 0, 0, false}, InputDevice::Touch},
        SourceCase{"wheel", MS::SteeringWheel, [](VehicleInput& v) { v.setWheelAngle(-0.4f); v.pressLeft(); }, {0, 0, -0.4f, 0, false}, InputDevice::Touch},
        SourceCase{"wheelClamped", MS::SteeringWheel, [](VehicleInput& v) { v.setWheelAngle(3); }, {0, 0, 1, 0, false}, InputDevice::Touch},
        SourceCase{"tilt", MS::Tilt, [](VehicleInput& v) { v.setTilt(0.2f); v.pressGas(); }, {1, 0, 0.5f, 0, false}, InputDevice::Touch},
        SourceCase{"tiltDeadZone", MS::Tilt, [](VehicleInput& v) { v.setTilt(0.03f); }, {0, 0, 0, 0, false}, InputDevice::None},
        SourceCase{"tiltIgnoredInTouchScheme", MS::TouchScreen, [](VehicleInput& v) { v.setTilt(0.3f); }, {0, 0, 0, 0, false}, InputDevice::None},
        SourceCase{"keys", MS::TouchScreen, [](VehicleInput& v) { v.onKey("W", true); v.onKey("Left", true); }, {1, 0, -1, 0, false}, InputDevice::Keyboard},
        SourceCase{"keysUnboundFallback", MS::TouchScreen, [](VehicleInput& v) { v.onKey("Down", true); v.onKey("Space", true); v.onKey("Shift", true); }, {0, 1, 0, 1, true}, InputDevice::Keyboard},
        SourceCase{"keyReleased", MS::TouchScreen, [](VehicleInput& v) { v.onKey("Up", true); v.onKey("up", false); }, {0, 0, 0, 0, false}, InputDevice::None},
        SourceCase{"gamepad", MS::TouchScreen, [](VehicleInput& v) { v.setGamepad(0.5f, 0.8f, 0); }, {0.8f, 0, 0.5f, 0, false}, InputDevice::Gamepad},
        SourceCase{"gamepadStickDeadZone", MS::TouchScreen, [](VehicleInput& v) { v.setGamepad(0.05f, 0, 0); }, {0, 0, 0, 0, false}, InputDevice::None}),
    [](const auto& info) { return std::string(info.param.name); });

// Devices replace each other and are not merged: once D is down, throttle reads 0 although gas is
// still held on the touch screen. Letting go falls back through the devices still held, gamepad to
// keyboard to touch, and steer returns to -1 because left was not released.
TEST_F(InputTest, TheDeviceTakenUpLastWinsAndReleasingHandsBack) {
    vi->pressGas();
    vi->pressLeft();
    EXPECT_EQ(vi->activeDevice(), InputDevice::Touch);
    vi->onKey("D", true);
    EXPECT_EQ(vi->activeDevice(), InputDevice::Keyboard);
    EXPECT_FLOAT_EQ(vi->inputs().steer, 1.0f);
    EXPECT_FLOAT_EQ(vi->inputs().throttle, 0.0f);
    vi->setGamepad(0, 0, 1);
    EXPECT_EQ(vi->activeDevice(), InputDevice::Gamepad);
    vi->setGamepad(0, 0, 0);
    EXPECT_EQ(vi->activeDevice(), InputDevice::Keyboard);
    vi->onKey("D", false);
    EXPECT_EQ(vi->activeDevice(), InputDevice::Touch);
    EXPECT_FLOAT_EQ(vi->inputs().steer, -1.0f);
}

// The car is driven hard left for a second first, so steering has to cross from -1 to 1 within two
// steps. Nothing here links the input to the car; the controller has to find it by itself.
TEST_F(InputTest, SwitchingToANewDeviceReachesTheCarWithinAFewFrames) {
    ground();
    VehicleController* v = car();
    vi->pressGas();
    vi->pressLeft();
    seconds(1);
    vi->onKey("Right", true);
    vi->onKey("Up", true);
    eng->step(0.05f);
    eng->step(0.05f);   // 100 ms
    EXPECT_FLOAT_EQ(v->appliedInputs().steer, 1.0f);
    EXPECT_FLOAT_EQ(v->appliedInputs().throttle, 1.0f);
}

// The flag shuts out the touch source alone: gas stays pressed without effect, while a key still
// gives full throttle.
TEST_F(InputTest, NotMobileIgnoresTouchControls) {
    vi->controllerTypeMobile = false;
    vi->pressGas();
    EXPECT_EQ(vi->activeDevice(), InputDevice::None);
    vi->onKey("W", true);
    EXPECT_FLOAT_EQ(vi->inputs().throttle, 1.0f);
}

TEST_F(InputTest, SchemeSwitchTakesTheGamesValuesAndIgnoresOthers) {
    vi->setMobileScheme(1);
    EXPECT_EQ(vi->scheme, MobileScheme::SteeringWheel);
    vi->setMobileScheme(2);
    EXPECT_EQ(vi->scheme, MobileScheme::Tilt);
    vi->setMobileScheme(3);
    EXPECT_EQ(vi->scheme, MobileScheme::Tilt);
}

// Tilt steers from the way the phone was held when tilt was chosen (or recalibrated), with the dead
// zone around that position; keys still drive under tilt.
TEST_F(InputTest, TiltSteersFromTheNeutralTakenWhenChosen) {
    vi->setTilt(0.3f);   // held tipped to the right when the scheme is chosen
    // Choosing the scheme through the setter takes the latest reading as neutral, so the tilt must
    // be set before this call.
    vi->setMobileScheme(2);
    EXPECT_FLOAT_EQ(vi->tiltNeutral(), 0.3f);
    EXPECT_FLOAT_EQ(vi->inputs().steer, 0.0f) << "the hold at choosing time is straight ahead";
    // Steer depends on the distance from the 0.3 neutral. Readings 0.33 and 0.27 are 0.03 away and
    // fall in the dead zone, 0.5 is 0.2 away and gives half lock, and 0.9 and -0.5 are far enough
    // out to be clamped to 1 and -1.
    struct { float reading, steer; } cases[] = {{0.33f, 0}, {0.27f, 0}, {0.5f, 0.5f}, {0.1f, -0.5f}, {0.9f, 1}, {-0.5f, -1}};
    for (const auto& c : cases) {
        vi->setTilt(c.reading);
        EXPECT_NEAR(vi->inputs().steer, c.steer, 1e-5f) << "reading " << c.reading;
    }
    vi->setTilt(-0.1f);
    // Neutral moves to -0.1, so the later reading of 0.1 is again 0.2 to the right and gives 0.5.
    vi->calibrateTilt();
    EXPECT_FLOAT_EQ(vi->inputs().steer, 0.0f);
    vi->setTilt(0.1f);
    EXPECT_NEAR(vi->inputs().steer, 0.5f, 1e-5f);
    vi->onKey("Left", true);
    EXPECT_FLOAT_EQ(vi->inputs().steer, -1.0f) << "the keyboard keeps working under tilt";
    vi->onKey("Left", false);
    // The last reading of 0.1 would still steer by 0.5, so releaseAll has to bring the reading
    // back to neutral as well as drop the buttons.
    vi->releaseAll();
    EXPECT_FLOAT_EQ(vi->inputs().steer, 0.0f) << "released, the phone reads its neutral position";
}

TEST_F(InputTest, BoundKeysPressTheirButtonOncePerPress) {
    GameObject* canvas = GameObject::create("Canvas");
    GameObject* nos = GameObject::create("NOS", &canvas->transform());
    std::vector<std::pair<std::string, bool>> calls;
    // Records each call in order, so both a repeated press and a missing release would show up in
    // the comparison.
    VehicleInput::setButtonHook([&](GameObject& b, bool down) { calls.emplace_back(b.name(), down); });
    // Bound in lower case and pressed as "Shift", so binding ignores case too. The button is given
    // by its path from the root object.
    vi->bindKey("shift", "Canvas/NOS");
    vi->onKey("Shift", true);
    vi->onKey("Shift", true);   // key repeat
    vi->onKey("Shift", false);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"NOS", true}, {"NOS", false}}));
    EXPECT_FALSE(vi->inputs().nitro) << "a bound key is the button's, not a driving key";
    // The binding itself stays; only its target is inactive. The key then falls back to its
    // driving role, and the hook gets no third call.
    nos->setActive(false);
    vi->onKey("Shift", true);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(vi->inputs().nitro) << "with the button gone the key drives again";
}

// The buttons are not given a VehicleInput, so they have to reach the one made in SetUp by
// themselves.
TEST_F(InputTest, TouchButtonDrivesItsRoleUnlessDisabled) {
    auto* gas = GameObject::create("Gas")->addComponent<VehicleTouchButton>();
    gas->role = TouchRole::Gas;
    auto* nos = GameObject::create("Nos")->addComponent<VehicleTouchButton>();
    nos->role = TouchRole::Nitro;
    gas->press();
    EXPECT_FLOAT_EQ(vi->inputs().throttle, 1.0f);
    gas->setEnabled(false);
    EXPECT_FLOAT_EQ(vi->inputs().throttle, 0.0f) << "disabling lets go";
    // A press on a disabled button must not be remembered, or the gas would come on when the
    // button is enabled again.
    gas->press();
    EXPECT_FALSE(gas->pressed());
    nos->press();
    EXPECT_TRUE(vi->inputs().nitro);
    nos->release();
    EXPECT_FALSE(vi->inputs().nitro);
}

} // namespace
