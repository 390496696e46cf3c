// The in-run controls of the gameplay controller: the nitro gauge watch, the control scheme, the
// hand brake, the brake sound, pause and resume, the jump camera and the props of the first levels.
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/ui/button.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/gameplay/resume_time.hpp"
#include "game/track/prope_generation_script.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::isNOSEnabledScript;

class ControlsTest : public GameplayTest {
protected:
    // A run of jungle level 20 with a vehicle, the nitro handler and the game running.
    void startDriving(int mode = 2) {
        startRun(mode, 20, 0);
        ASSERT_NE(ms(), nullptr);
        Time::setTimeScale(1);
        car = controlsPlayer(*ms());
        nos = controlsNitro();
        ASSERT_NE(nos, nullptr) << "the nitro button is NOSFillBar's grandparent";
        ASSERT_NE(ms()->Camera.get(), nullptr);
        ms()->CanvasObj.GamePlayScreen->setActive(true);   // the controls are on screen
    }
    Button* nitroButton() { return isNOSEnabledScript::nitroButton()->getComponent<Button>(); }
    Button* gaugeButton() { return ms()->NOSFillBar->gameObject().getComponent<Button>(); }
    float topSpeed() { return VehicleController::current()->maxspeed; }
    float maxFov() { return ms()->Camera->maximumFieldOfView(); }
    GameObject* child(const char* name) {
        Transform* t = car->transform().find(name);
        return t ? &t->gameObject() : nullptr;
    }

    GameObject* car = nullptr;
    isNOSEnabledScript* nos = nullptr;
};

// Once dry the gauge must refill past 0.4 before the button works again; a gauge that drains but
// never reaches 0.05 keeps it working.
TEST_F(ControlsTest, GaugeLocksWhenDryAndUnlocksOnlyAboveRearmLevel) {
    startDriving();
    struct Step {
        float fill;
        bool locked;
    };
    const Step steps[] = {{0.5f, false}, {0.3f, false}, {0.06f, false}, {0.05f, true},
                          {0.2f, true},  {0.4f, true},  {0.41f, false}, {0.1f, false}};
    for (const Step& s : steps) {
        setNitroGauge(*ms(), s.fill);
        frames(1);
        EXPECT_EQ(ms()->isNOSEmpty, s.locked) << "fill " << s.fill;
        EXPECT_EQ(nitroButton()->interactable(), !s.locked) << "fill " << s.fill;
        EXPECT_EQ(gaugeButton()->interactable(), !s.locked) << "fill " << s.fill;
    }
}

// Running dry in a boost ends it: the top speed goes back to the mode's normal one and the view narrows.
TEST_F(ControlsTest, RunningDryDuringBoostRestoresTopSpeedOfMode) {
    startDriving();
    struct Case {
        int mode;
        float restored;
    };
    for (const Case c : {Case{2, 180}, Case{7, 100}, Case{6, 100}, Case{0, 180}}) {
        DataStorage::Current_Mode(c.mode);
        setNitroGauge(*ms(), 0.8f);
        frames(1);
        nos->OnPointerDown();
        ASSERT_TRUE(nos->flag) << "mode " << c.mode;
        frames(1);
        EXPECT_TRUE(nos->isVibrate) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(maxFov(), 110) << "mode " << c.mode;
        setNitroGauge(*ms(), 0.04f);
        frames(1);
        EXPECT_FLOAT_EQ(topSpeed(), c.restored) << "mode " << c.mode;
        EXPECT_FALSE(nos->flag) << "mode " << c.mode;
        EXPECT_FALSE(nos->isVibrate) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(maxFov(), 80) << "mode " << c.mode;
        EXPECT_FALSE(child("Trail")->activeSelf()) << "mode " << c.mode;
        EXPECT_FALSE(child("NOSParticles")->getComponent<ParticleSystem>()->isPlaying()) << "mode " << c.mode;
        EXPECT_FALSE(ms()->powerUpSound->isPlaying()) << "mode " << c.mode;
        nos->OnPointerUp();
    }
    // Dry without a boost: the top speed is left alone.
    setNitroGauge(*ms(), 0.8f);
    frames(1);
    VehicleController::current()->maxspeed = 133;
    setNitroGauge(*ms(), 0.0f);
    frames(1);
    EXPECT_TRUE(ms()->isNOSEmpty);
    EXPECT_FLOAT_EQ(topSpeed(), 133);
}

// A press on a dry gauge starts nothing; holding on while it refills past 0.4 brings the effects back.
TEST_F(ControlsTest, HeldButtonOnRefilledGaugeRunsEffects) {
    startDriving();
    setNitroGauge(*ms(), 0.0f);
    frames(1);
    const float before = topSpeed();
    nos->OnPointerDown();
    EXPECT_FALSE(nos->flag);
    EXPECT_FLOAT_EQ(topSpeed(), before);
    EXPECT_FALSE(ms()->powerUpSound->isPlaying());
    EXPECT_FALSE(nitroButton()->interactable());
    EXPECT_FLOAT_EQ(maxFov(), 80);
    setNitroGauge(*ms(), 0.5f);
    frames(1);
    EXPECT_FALSE(ms()->isNOSEmpty);
    EXPECT_TRUE(nitroButton()->interactable());
    EXPECT_TRUE(ms()->powerUpSound->isPlaying());
    EXPECT_TRUE(nos->isVibrate);
    EXPECT_FLOAT_EQ(maxFov(), 110);
    // The device pulses while the boost runs, and stops with it.
    const int pulses = PlatformRecord::current().vibrations;
    gameSeconds(1.0f);
    EXPECT_GE(PlatformRecord::current().vibrations - pulses, 2);
    nos->OnPointerUp();
    frames(1);
    EXPECT_FALSE(nos->isVibrate);
    EXPECT_FLOAT_EQ(maxFov(), 80);
    const int after = PlatformRecord::current().vibrations;
    gameSeconds(1.0f);
    EXPECT_EQ(PlatformRecord::current().vibrations, after);
}

// The scheme buttons: the one in use cannot be pressed; any other value is only stored.
TEST_F(ControlsTest, CarControlSetsSchemeAndButtonsAndStoresEveryValue) {
    startDriving();
    VehicleInput* input = VehicleInput::current();
    ASSERT_NE(input, nullptr);
    auto& buttons = ms()->CanvasObj.VehicleInput;
    ASSERT_EQ(buttons.size(), 3u);
    struct Case {
        int value;
        MobileScheme scheme;
        bool touch, wheel, tilt;   // interactable
    };
    const Case cases[] = {
        {0, MobileScheme::TouchScreen, false, true, true},
        {1, MobileScheme::SteeringWheel, true, false, true},
        {2, MobileScheme::Tilt, true, true, false},
        {3, MobileScheme::Tilt, true, true, false},    // unchanged from the case before
        {-1, MobileScheme::Tilt, true, true, false},
    };
    for (const Case& c : cases) {
        ms()->CarControl(c.value);
        EXPECT_EQ(DataStorage::DrivingSelection(), c.value);
        EXPECT_EQ(input->scheme, c.scheme) << c.value;
        EXPECT_EQ(buttons[0]->interactable(), c.touch) << c.value;
        EXPECT_EQ(buttons[1]->interactable(), c.wheel) << c.value;
        EXPECT_EQ(buttons[2]->interactable(), c.tilt) << c.value;
    }
    // The pause screen's scheme buttons reach it through their clicks.
    ms()->CarControl(0);
    ms()->CanvasObj.PauseScreen->setActive(true);
    frames(1);
    tap(&buttons[1]->gameObject());
    EXPECT_EQ(input->scheme, MobileScheme::SteeringWheel);
    EXPECT_EQ(DataStorage::DrivingSelection(), 1);
}

TEST_F(ControlsTest, HandBrakeFreezesBodyAndReleases) {
    startDriving();
    Rigidbody* rb = car->getComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    ms()->handbrakeBtn->transform().setLocalScale(Vec3(1.3f));
    ms()->handBrakeBtnFUn();
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(ms()->handbrakePressedSprite->activeSelf());
    EXPECT_FALSE(ms()->handbrakeReleasedSprite->activeSelf());
    EXPECT_EQ(ms()->handbrakeBtn->transform().localScale(), Vec3(1));
    ms()->handBrakeBtnFUn();
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(ms()->handbrakePressedSprite->activeSelf());
    EXPECT_TRUE(ms()->handbrakeReleasedSprite->activeSelf());
}

// The brake sound needs more than 30 units of body speed; the controller's km/h do not count.
TEST_F(ControlsTest, BrakeSoundOnlyAboveThirtyOfBodySpeed) {
    startDriving();
    Rigidbody* rb = car->getComponent<Rigidbody>();
    rb->setIsKinematic(false);
    struct Case {
        Vec3 velocity;
        bool plays;
    };
    const Case cases[] = {
        {Vec3(0, 0, 30), false},
        {Vec3(0, 18, 24), false},   // length 30
        {Vec3(0, 0, 20), false},    // 72 km/h on the controller
        {Vec3(0, 0, 30.5f), true},
        {Vec3(-31, 0, 0), true},
    };
    for (const Case& c : cases) {
        ms()->brackSound->stop();
        rb->setVelocity(c.velocity);
        ms()->CarBrackBtn();
        EXPECT_EQ(ms()->brackSound->isPlaying(), c.plays) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
    }
}

// Pause holds the vehicle and the countdown; the resume panel hands back at once.
TEST_F(ControlsTest, PauseAndResumeThroughResumePanel) {
    startDriving();
    Rigidbody* rb = car->getComponent<Rigidbody>();
    rb->setIsKinematic(false);
    game::TimeSystem::SetTime(60);
    // The resume panel as the scene wires it: completion calls ActualResume.
    GameObject* panel = ms()->CanvasObj.ResumeCount.get();
    ASSERT_NE(panel, nullptr);
    auto* rt = panel->getComponent<game::ResumeTime>();
    if (!rt) rt = panel->addComponent<game::ResumeTime>();
    rt->OnComplete.calls.clear();
    rt->OnComplete.calls.push_back({&ms()->gameObject(), "MainScript", "ActualResume", Value()});

    ms()->PauseButton();
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(game::TimeSystem::check);
    EXPECT_TRUE(DataStorage::IsPause);
    EXPECT_TRUE(ms()->CanvasObj.PauseScreen->activeSelf());
    EXPECT_FALSE(ms()->NosSound->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    const float left = game::TimeSystem::time;
    gameSeconds(0.5f);
    EXPECT_FLOAT_EQ(game::TimeSystem::time, left);

    ms()->ResumeButton(false);
    EXPECT_FALSE(ms()->CanvasObj.PauseScreen->activeSelf());
    EXPECT_TRUE(ms()->CanvasObj.GamePlayScreen->activeSelf());
    EXPECT_FALSE(panel->activeSelf()) << "the panel resumes the run as soon as it shows";
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_TRUE(game::TimeSystem::check);
    EXPECT_FALSE(DataStorage::IsPause);
    gameSeconds(0.5f);
    EXPECT_LT(game::TimeSystem::time, left);
}

TEST_F(ControlsTest, ResumePanelFiresStartThenCompleteEachTimeItShows) {
    startRun(2, 20, 0);
    GameObject* obj = GameObject::create("Resume");
    obj->setActive(false);
    auto* rt = obj->addComponent<game::ResumeTime>();
    std::vector<std::string> fired;
    rt->OnStart.addListener([&] { fired.push_back("start"); });
    rt->OnComplete.addListener([&] { fired.push_back("complete"); });
    obj->setActive(true);
    EXPECT_EQ(fired, (std::vector<std::string>{"start", "complete"}));
    obj->setActive(false);
    obj->setActive(true);
    EXPECT_EQ(fired.size(), 4u);
}

// A jump fixes the camera; landing gives the chase back unless the level is already complete.
TEST_F(ControlsTest, JumpCameraFixedThenChaseUnlessLevelComplete) {
    startDriving();
    ChaseCamera* cam = ms()->Camera.get();
    ms()->JumpAction(true);
    EXPECT_TRUE(ms()->IsJumping);
    EXPECT_EQ(cam->mode, ChaseCameraMode::Fixed);
    ms()->JumpAction(false);
    EXPECT_FALSE(ms()->IsJumping);
    EXPECT_EQ(cam->mode, ChaseCameraMode::ThirdPerson);
    ms()->JumpAction(true);
    DataStorage::level_complete = true;
    ms()->JumpAction(false);
    EXPECT_FALSE(ms()->IsJumping);
    EXPECT_EQ(cam->mode, ChaseCameraMode::Fixed);
}

// Props cycle through the templates, one per opening of the gate; a touch-down places one owed in the air.
TEST_F(ControlsTest, PropsCycleTemplatesOnlyThroughOpenGate) {
    startDriving();
    std::vector<Ref<GameObject>> templates;
    for (const char* n : {"CrateA", "CrateB", "CrateC"}) {
        GameObject* t = GameObject::create(n);
        t->setActive(false);
        templates.push_back(t);
    }
    ms()->woodenPrope = templates;
    car->getComponent<Rigidbody>()->setIsKinematic(true);   // stays where the props are placed
    auto copies = [] {
        std::string names;
        for (GameObject* g : GameObject::allObjects())
            if (g->activeInHierarchy() && g->name().rfind("Crate", 0) == 0) names += g->name().substr(5);
        return names;
    };
    // Without a gate nothing appears.
    game::PropeGenerationScript::instance = nullptr;
    ms()->generateProper();
    EXPECT_EQ(copies(), "");

    GameObject* gateObj = GameObject::create("Gate");
    auto* gate = gateObj->addComponent<game::PropeGenerationScript>();
    ASSERT_EQ(game::PropeGenerationScript::instance.get(), gate);
    ms()->generateProper();   // gate closed
    EXPECT_EQ(copies(), "");
    // The road ahead, its top level with the vehicle's base (the spot is 0.4 m above it).
    const Vec3 spot = car->transform().find("boxPosition")->position();
    GameObject* road = GameObject::create("Road");
    road->transform().setPosition(spot - Vec3(0, 0.9f, 0));
    road->addComponent<BoxCollider>()->setSize(Vec3(12, 1, 60));
    for (int i = 0; i < 4; ++i) {
        gate->canPropeGenerate = true;
        ms()->generateProper();
        EXPECT_FALSE(gate->canPropeGenerate);
    }
    frames(1);
    EXPECT_EQ(copies(), "ABCA");

    // Each stands on the road under the vehicle's "boxPosition" (a template without a "Whole" part
    // counts as a metre high).
    for (GameObject* g : GameObject::allObjects())
        if (g->activeInHierarchy() && g->name() == "CrateA") {
            EXPECT_LT(glm::length(g->transform().position() - (spot - Vec3(0, 0.4f, 0) + Vec3(0, 0.5f, 0))), 1e-3f);
        }

    // Owed while airborne: the next contact with the ramp places it.
    auto* other = GameObject::create("Ramp")->addComponent<BoxCollider>();
    gate->propeFlag = true;
    gate->onTriggerExit(*other);
    EXPECT_FALSE(gate->canPropeGenerate);
    gate->onTriggerEnter(*other);
    EXPECT_FALSE(gate->propeFlag);
    frames(1);
    EXPECT_EQ(copies(), "ABCAB");
    // A second gate does not take over.
    auto* second = GameObject::create("Gate2")->addComponent<game::PropeGenerationScript>();
    EXPECT_NE(game::PropeGenerationScript::instance.get(), second);
}

// The second canvas follows the heads-up display; the reflected operations reach the scene.
TEST_F(ControlsTest, SecondCanvasFollowsHudAndOperationsAreReflected) {
    startDriving();
    ms()->ControlPanel(true);
    frames(1);
    EXPECT_TRUE(ms()->CanvasObj.canvas2->activeSelf());
    ms()->ControlPanel(false);
    frames(1);
    EXPECT_FALSE(ms()->CanvasObj.canvas2->activeSelf());

    const ClassInfo* cls = Reflection::find("MainScript");
    ASSERT_NE(cls, nullptr);
    for (const char* op : {"RacePressFun", "RaceReleaseFun", "brakePressFun", "brakeReleaseFun", "handBrakeBtnFUn",
                           "CarBrackBtn", "CarControl", "PauseButton", "ResumeButton", "ActualResume", "ShowAd",
                           "ControlPanel", "JumpAction", "RotateSky", "generateProper", "delay"})
        EXPECT_NE(cls->findMethod(op), nullptr) << op;
    ms()->RacePressFun();
    ms()->brakePressFun();
    EXPECT_TRUE(ms()->isRaceBtnPress && ms()->isBrakePress);
    ms()->RaceReleaseFun();
    ms()->brakeReleaseFun();
    EXPECT_FALSE(ms()->isRaceBtnPress || ms()->isBrakePress);
}

} // namespace gptest
