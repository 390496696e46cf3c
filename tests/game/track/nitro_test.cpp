// The nitro button: press and release by mode, a press during a boost, a release without one, the
// forced end, hiding the controls, and the speed lines during parabola jumps.
#include "engine/anim/parabola_mover.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::isNOSEnabledScript;

class NitroTest : public GameplayTest {
protected:
    void startDriving() {
        startRun(2, 20, 0);
        ASSERT_NE(ms(), nullptr);
        Time::setTimeScale(1);
        car = controlsPlayer(*ms());
        nos = controlsNitro();
        ASSERT_NE(nos, nullptr);
        ms()->CanvasObj.GamePlayScreen->setActive(true);   // the controls are on screen
        setNitroGauge(*ms(), 0.8f);
        frames(1);
    }
    float topSpeed() { return VehicleController::current()->maxspeed; }
    float maxFov() { return ms()->Camera->maximumFieldOfView(); }
    GameObject* child(const char* name) {
        Transform* t = car->transform().find(name);
        return t ? &t->gameObject() : nullptr;
    }
    bool trailShown() { return child("Trail")->activeSelf(); }
    bool flamesOn() { return child("NOSParticles")->getComponent<ParticleSystem>()->isPlaying(); }
    bool speedLinesOn() {
        ParticleSystem* ps = isNOSEnabledScript::speedLines();
        return ps && ps->isPlaying();
    }

    GameObject* car = nullptr;
    isNOSEnabledScript* nos = nullptr;
};

// Free mode boosts to 150, the derby and the track modes to 220; releasing returns an arena mode to
// its cruise of 100 and a track mode to 180.
TEST_F(NitroTest, PressAndReleaseByMode) {
    startDriving();
    ASSERT_NE(isNOSEnabledScript::speedLines(), nullptr) << "the vehicle's speed lines";
    struct Case {
        int mode;
        float boosted, after;
    };
    for (const Case c : {Case{6, 150, 100}, Case{2, 220, 180}, Case{7, 220, 100}}) {
        DataStorage::Current_Mode(c.mode);
        VehicleController::current()->maxspeed = 90;
        nos->OnPointerDown();
        EXPECT_TRUE(nos->isNOSBtnPressed);
        EXPECT_TRUE(nos->flag);
        EXPECT_FLOAT_EQ(topSpeed(), c.boosted) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(maxFov(), 110);
        EXPECT_TRUE(trailShown());
        EXPECT_TRUE(flamesOn());
        EXPECT_TRUE(speedLinesOn());
        EXPECT_TRUE(ms()->powerUpSound->isPlaying());
        EXPECT_TRUE(ms()->NOSBtnParticles->isPlaying());
        frames(2);
        EXPECT_FLOAT_EQ(maxFov(), 110) << "the gauge watch keeps the wide view while held";

        nos->OnPointerUp();
        EXPECT_FALSE(nos->isNOSBtnPressed);
        EXPECT_FALSE(nos->flag);
        EXPECT_FLOAT_EQ(topSpeed(), c.after) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(maxFov(), 80);
        EXPECT_FALSE(trailShown());
        EXPECT_FALSE(flamesOn());
        EXPECT_FALSE(speedLinesOn());
        EXPECT_FALSE(ms()->powerUpSound->isPlaying());
        EXPECT_FALSE(ms()->NOSBtnParticles->isPlaying());
        EXPECT_FALSE(nos->isVibrate);
    }
}

// A second press in a boost leaves the top speed; a release without a boost leaves it too but
// still ends the effects and narrows the view.
TEST_F(NitroTest, PressDuringBoostAndReleaseWithoutBoostKeepTopSpeed) {
    startDriving();
    nos->OnPointerDown();
    VehicleController::current()->maxspeed = 140;
    nos->OnPointerDown();
    EXPECT_FLOAT_EQ(topSpeed(), 140);
    nos->OnPointerUp();
    EXPECT_FLOAT_EQ(topSpeed(), 180);

    VehicleController::current()->maxspeed = 150;
    ms()->Camera->setMaximumFieldOfView(110);
    child("Trail")->setActive(true);
    nos->OnPointerUp();
    EXPECT_FLOAT_EQ(topSpeed(), 150);
    EXPECT_FLOAT_EQ(maxFov(), 80);
    EXPECT_FALSE(trailShown());
}

// A dry gauge in free mode: the press changes nothing and greys the button out.
TEST_F(NitroTest, PressOnDryGaugeInFreeModeDoesNothing) {
    startDriving();
    DataStorage::Current_Mode(6);
    setNitroGauge(*ms(), 0.02f);
    frames(1);
    ASSERT_TRUE(ms()->isNOSEmpty);
    VehicleController::current()->maxspeed = 100;
    nos->OnPointerDown();
    EXPECT_FALSE(nos->flag);
    EXPECT_FLOAT_EQ(topSpeed(), 100);
    EXPECT_FALSE(ms()->powerUpSound->isPlaying());
    EXPECT_FALSE(flamesOn());
    EXPECT_FALSE(isNOSEnabledScript::nitroButton()->getComponent<Button>()->interactable());
    EXPECT_FALSE(ms()->NOSFillBar->gameObject().getComponent<Button>()->interactable());
    EXPECT_FLOAT_EQ(maxFov(), 80);
}

// The forced end stops the effects and the boost but leaves the top speed to its caller.
TEST_F(NitroTest, EndNitroStopsEffectsAndLeavesTopSpeed) {
    startDriving();
    nos->OnPointerDown();
    frames(1);
    ASSERT_TRUE(nos->isVibrate);
    Transform* fx = isNOSEnabledScript::nitroButton()->transform().child(1);
    auto* buttonFx = fx->gameObject().getComponent<ParticleSystem>();
    ASSERT_NE(buttonFx, nullptr) << "the button's second child carries its particles";
    ASSERT_TRUE(buttonFx->isPlaying());
    nos->EndNitro();
    EXPECT_FALSE(buttonFx->isPlaying());
    EXPECT_FALSE(nos->flag);
    EXPECT_FALSE(nos->isNOSBtnPressed);
    EXPECT_FALSE(nos->isVibrate);
    EXPECT_FALSE(speedLinesOn());
    EXPECT_FALSE(flamesOn());
    EXPECT_FLOAT_EQ(maxFov(), 80);
    EXPECT_FLOAT_EQ(topSpeed(), 220);
}

// Hidden nitro controls cannot be pressed; shown again they work.
TEST_F(NitroTest, HiddenControlsCannotBePressed) {
    startDriving();
    GameObject* button = isNOSEnabledScript::nitroButton();
    auto* touch = button->getComponent<VehicleTouchButton>();
    isNOSEnabledScript::NitroControls(false);
    EXPECT_FALSE(ms()->NOSFillBar->enabled());
    EXPECT_FALSE(button->getComponent<Image>()->enabled());
    EXPECT_FALSE(nos->enabled());
    if (touch) {
        EXPECT_FALSE(touch->enabled());
    }
    const std::vector<Text*> texts = button->getComponentsInChildren<Text>(true);
    ASSERT_FALSE(texts.empty()) << "the button's \"NOS\" label";
    for (Text* t : texts) EXPECT_FALSE(t->enabled()) << "a label left showing reads as a live button";
    nos->OnPointerDown();
    EXPECT_FALSE(nos->isNOSBtnPressed);
    EXPECT_FALSE(nos->flag);

    isNOSEnabledScript::NitroControls(true);
    for (Text* t : texts) EXPECT_TRUE(t->enabled());
    EXPECT_TRUE(ms()->NOSFillBar->enabled());
    EXPECT_TRUE(button->getComponent<Image>()->enabled());
    EXPECT_TRUE(nos->enabled());
    if (touch) {
        EXPECT_TRUE(touch->enabled());
    }
    nos->OnPointerDown();
    EXPECT_TRUE(nos->flag);
}

// The speed lines hide while a jump carries this vehicle and come back on landing; other flights
// and a disabled behaviour leave them alone.
TEST_F(NitroTest, SpeedLinesHideDuringThisVehiclesParabola) {
    startDriving();
    auto* vs = car->getComponent<game::VehicleSpeed>();
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(vs->speedLines.get(), nullptr);
    auto* mover = GameObject::create("Jump")->addComponent<ParabolaMover>();
    mover->startPosition = Vec3(0, 50, 0);
    mover->endPosition = Vec3(0, 50, 20);
    mover->duration = 0.2f;
    vs->setEnabled(false);   // movers are heard from the next enable (the level is there before the vehicle)
    vs->setEnabled(true);

    mover->setTarget(car);
    mover->play();
    frames(1);
    EXPECT_FALSE(vs->speedLines->activeSelf());
    gameSeconds(0.4f);
    EXPECT_TRUE(vs->speedLines->activeSelf());

    GameObject* other = GameObject::create("OtherCar");
    mover->setTarget(other);
    mover->play();
    frames(1);
    EXPECT_TRUE(vs->speedLines->activeSelf()) << "another object's flight";

    vs->setEnabled(false);
    mover->setTarget(car);
    mover->play();
    frames(1);
    EXPECT_TRUE(vs->speedLines->activeSelf()) << "not listening while disabled";
}

} // namespace gptest
