// Raw touches on the gameplay scene, as a player's finger (and automation's `pointer`) gives them:
// every button of the heads-up display, the pause, offer and completion panels takes a touch at its
// centre and near its corners, and reacts to it; the steering of each control scheme answers too.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/gameplay/steering_wheel.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

namespace {

EventSystem& events() { return Engine::current().service<EventSystem>(); }

GameObject* owningButton(GameObject* g) {
    for (; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (g->getComponent<Button>()) return g;
    return nullptr;
}

// The centre and four points near the corners (a tenth of the size in from each edge).
std::vector<Vec2> touchPoints(const GameObject& g) {
    const UiRect r = g.getComponent<RectTransform>()->rectInReference();
    const Vec2 in = r.size() * 0.1f;
    return {r.center(), r.min + in, Vec2(r.max.x - in.x, r.min.y + in.y), Vec2(r.min.x + in.x, r.max.y - in.y), r.max - in};
}

// The controls of a screen: its active buttons, a button inside another counting as part of it.
std::vector<GameObject*> controlsOf(GameObject& screen) {
    std::vector<GameObject*> out;
    for (Button* b : screen.getComponentsInChildren<Button>()) {
        Transform* parent = b->transform().parent();
        if (parent && owningButton(&parent->gameObject())) continue;
        out.push_back(&b->gameObject());
    }
    return out;
}

} // namespace

class PointerSweepTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        startRun(2, 20, 0);
        ASSERT_NE(ms(), nullptr);
        input = VehicleInput::current();
        ASSERT_NE(input, nullptr);
    }
    void showOnly(GameObject* screen) {
        for (Transform* t : ms()->CanvasObj.MainCavas->transform().children()) t->gameObject().setActive(false);
        screen->setActive(true);
        frames(1);
    }
    // Each control of the screen at each point: the touch lands on it and holds it; the finger then
    // slides off the screen and lifts, so no click runs (the handlers have tests of their own).
    void sweep(GameObject* screen, const std::string& what) {
        const std::vector<GameObject*> controls = controlsOf(*screen);
        ASSERT_FALSE(controls.empty()) << what;
        for (GameObject* c : controls) {
            Button* b = c->getComponent<Button>();
            EXPECT_FALSE(b->onClick.calls.empty() && b->onPointerDown.calls.empty() && b->onPointerUp.calls.empty())
                << what << ": " << c->path() << " does nothing when touched";
            for (Vec2 p : touchPoints(*c)) {
                const std::string where = what + ": " + c->path() + " at (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")";
                GameObject* hit = events().raycast(p);
                EXPECT_EQ(owningButton(hit), c) << where << " hits " << (hit ? hit->path() : "nothing");
                events().pointerDown(7, p);
                EXPECT_TRUE(b->isHeld()) << where << ": the press did not reach it";
                events().pointerMove(7, Vec2(-500, -500));
                events().pointerUp(7, Vec2(-500, -500));
                EXPECT_FALSE(b->isHeld()) << where;
            }
        }
    }
    // A touch held on the control named `name` of the HUD, the input model read while it is down.
    DriveInputs holding(const char* name, Vec2 offset = Vec2(0)) {
        Transform* t = ms()->CanvasObj.GamePlayScreen->transform().find(name);
        EXPECT_NE(t, nullptr) << name;
        if (!t) return {};
        const Vec2 p = t->gameObject().getComponent<RectTransform>()->centerInReference() + offset;
        events().pointerDown(3, p);
        const DriveInputs in = input->inputs();
        events().pointerUp(3, p);
        return in;
    }
    VehicleInput* input = nullptr;
};

TEST_F(PointerSweepTest, EveryHudControlTakesATouchAnywhereUnderEachScheme) {
    for (int scheme = 0; scheme < 3; ++scheme) {
        ms()->CarControl(scheme);
        showOnly(ms()->CanvasObj.GamePlayScreen.get());
        sweep(ms()->CanvasObj.GamePlayScreen.get(), "HUD, scheme " + std::to_string(scheme));
    }
}

TEST_F(PointerSweepTest, EveryPanelButtonTakesATouchAnywhere) {
    const game::UIObj& ui = ms()->CanvasObj;
    const std::pair<GameObject*, const char*> panels[] = {
        {ui.PauseScreen.get(), "pause"},          {ui.LevelCompleteScreen.get(), "completion"},
        {ui.LevelFailScreen.get(), "failure"},    {ui.WatchVideoScreen.get(), "more time"},
        {ui.ReSpawnByVideoScreen.get(), "respawn"}, {ui.HealthVideo.get(), "health"},
        {ui.TryVehicle.get(), "try a vehicle"},   {ui.ObjectivePanel.get(), "objective"},
        {ms()->newWorldOpenPopup.get(), "new world"}, {ms()->newVehicleOpenPopup.get(), "new vehicle"},
        {ms()->newModeOpenPopup.get(), "new mode"}};
    for (const auto& [panel, name] : panels) {
        ASSERT_NE(panel, nullptr) << name;
        showOnly(panel);
        sweep(panel, name);
    }
    // The completion panel's second face: the double-reward offer over the result.
    showOnly(ui.LevelCompleteScreen.get());
    ms()->DoubleRewardDialog->setActive(true);
    ms()->CompleteScreen->setActive(false);
    ms()->Buttons->setActive(false);
    sweep(ms()->DoubleRewardDialog.get(), "double reward");
}

// The touch scheme steers with < >, the wheel scheme by the wheel's angle, tilt from the
// accelerometer around the hold at choosing time; the pedals and the keys answer under all three.
TEST_F(PointerSweepTest, EachSchemeSteersByItsOwnControl) {
    showOnly(ms()->CanvasObj.GamePlayScreen.get());
    ms()->CarControl(0);
    EXPECT_FLOAT_EQ(holding("Left").steer, -1.0f);
    EXPECT_FLOAT_EQ(holding("Right").steer, 1.0f);

    ms()->CarControl(1);
    frames(1);
    EXPECT_FALSE(ms()->CanvasObj.GamePlayScreen->transform().find("Left")->gameObject().activeSelf());
    auto* wheel = ms()->mobileDrag->getComponent<game::SteeringWheel>();
    ASSERT_NE(wheel, nullptr);
    const Vec2 c = wheel->Wheel->getComponent<RectTransform>()->centerInReference();
    // A finger on the wheel's top edge moved to its right edge turns it a quarter clockwise.
    events().pointerDown(4, c + Vec2(0, -120));
    for (int i = 1; i <= 6; ++i) {
        const float a = float(i) / 6.0f * kPi * 0.5f;
        events().pointerMove(4, c + Vec2(std::sin(a), -std::cos(a)) * 120.0f);
    }
    EXPECT_NEAR(wheel->degrees(), 90.0f, 1.0f);
    EXPECT_NEAR(input->inputs().steer, 90.0f / wheel->maxDegrees, 1e-3f);
    events().pointerUp(4, c + Vec2(120, 0));
    frames(40);   // the wheel springs back in real time
    EXPECT_FLOAT_EQ(input->inputs().steer, 0.0f) << "let go, the wheel comes back";

    Device::setAcceleration(Vec3(0.2f, 0, -1));   // the way the player holds the phone
    ms()->CarControl(2);
    frames(1);
    EXPECT_FLOAT_EQ(input->inputs().steer, 0.0f);
    Device::setAcceleration(Vec3(0.4f, 0, -1));
    frames(1);
    EXPECT_NEAR(input->inputs().steer, 0.5f, 1e-3f);
    Device::setAcceleration(Vec3(0.22f, 0, -1));   // inside the dead zone
    frames(1);
    EXPECT_FLOAT_EQ(input->inputs().steer, 0.0f);
    Device::setAcceleration(Vec3(0.4f, 0, -1));
    frames(1);
    holding("Recalibrate");
    frames(1);
    EXPECT_FLOAT_EQ(input->inputs().steer, 0.0f) << "recalibrated at the new hold";
    Device::setAcceleration(Vec3(0.0f, 0, -1));

    for (int scheme = 0; scheme < 3; ++scheme) {
        ms()->CarControl(scheme);
        frames(1);
        EXPECT_FLOAT_EQ(holding("Gas").throttle, 1.0f) << "scheme " << scheme;
        EXPECT_FLOAT_EQ(holding("Brake").brake, 1.0f) << "scheme " << scheme;
        input->onKey("Right", true);
        EXPECT_FLOAT_EQ(input->inputs().steer, 1.0f) << "keys under scheme " << scheme;
        input->onKey("Right", false);
    }
}

// After the third completion NEXT offers the trial and NO announces the new world: the trial has
// to give way, so the announcement's CONTINUE is the one thing a touch there reaches.
TEST_F(PointerSweepTest, TheNewWorldAnnouncementIsNotLeftBehindTheTrialOffer) {
    registerStandInScenes({"EnvSelection"});
    DataStorage::SetTotalLvlUnlocked(2);
    ms()->OnLevelComplete(0);
    ASSERT_EQ(DataStorage::GetTotalLvlUnlocked(), 3);
    frames(1);
    auto touch = [&](GameObject* control) {
        ASSERT_NE(control, nullptr);
        const Vec2 p = control->getComponent<RectTransform>()->centerInReference();
        ASSERT_EQ(owningButton(events().raycast(p)), control) << control->path();
        events().pointerDown(1, p);
        frames(1);
        events().pointerUp(1, p);
        frames(1);
    };
    touch(&ms()->Buttons->transform().find("Next")->gameObject());
    ASSERT_TRUE(ms()->CanvasObj.TryVehicle->activeInHierarchy());
    touch(&ms()->CanvasObj.TryVehicle->transform().find("Box/NO")->gameObject());
    ASSERT_TRUE(ms()->newWorldOpenPopup->activeInHierarchy());
    EXPECT_FALSE(ms()->CanvasObj.TryVehicle->activeInHierarchy()) << "the answered offer stays up";
    touch(&ms()->newWorldOpenPopup->transform().find("Continue")->gameObject());
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "EnvSelection");
}

// The HUD's RESET puts the vehicle back at the last checkpoint; the back key pauses the run and
// resumes it.
TEST_F(PointerSweepTest, ResetAndTheBackKeyAnswerInARun) {
    Time::setTimeScale(1);
    showOnly(ms()->CanvasObj.GamePlayScreen.get());
    ms()->isGameStarted = true;
    ASSERT_NE(ms()->Player.get(), nullptr);
    ASSERT_NE(ms()->PreviousCheckPoint.get(), nullptr);
    const Vec3 checkpoint = ms()->PreviousCheckPoint->position();
    ms()->Player->transform().setPosition(checkpoint + Vec3(30, 5, 40));
    Transform* reset = ms()->CanvasObj.GamePlayScreen->transform().find("Respawn");
    ASSERT_NE(reset, nullptr);
    const Vec2 p = reset->gameObject().getComponent<RectTransform>()->centerInReference();
    events().pointerDown(1, p);
    frames(1);
    events().pointerUp(1, p);
    gameSeconds(0.3f);
    EXPECT_LT(glm::length(ms()->Player->transform().position() - checkpoint), 1.0f);

    auto backKey = [&] {
        Device::setBackKey(true);
        frames(1);
        Device::setBackKey(false);
        frames(1);
    };
    backKey();
    EXPECT_TRUE(ms()->CanvasObj.PauseScreen->activeInHierarchy());
    EXPECT_TRUE(DataStorage::IsPause);
    backKey();
    EXPECT_FALSE(ms()->CanvasObj.PauseScreen->activeInHierarchy());
    EXPECT_FALSE(DataStorage::IsPause) << "the resume count hands the run back at once";
}

// Every text of the gameplay scene fits its box on one line per line of text (bold capitals are
// about 0.8 of the size wide), the completion panel's captions are of one size, and the more-time
// offer says what it offers.
TEST_F(PointerSweepTest, TextsFitTheirBoxesAndTheOfferSaysWhatItGives) {
    for (Text* t : ms()->CanvasObj.MainCavas->getComponentsInChildren<Text>(true)) {
        const Vec2 box = t->getComponent<RectTransform>()->rect().size();
        size_t start = 0;
        int lines = 0;
        while (start <= t->text.size()) {
            const size_t end = std::min(t->text.find('\n', start), t->text.size());
            const float width = 0.8f * float(t->fontSize) * float(end - start);
            if (!t->wrap) {
                EXPECT_LE(width, box.x + 1) << t->gameObject().path() << ": \"" << t->text << "\" is clipped";
                ++lines;
            } else {
                lines += std::max(1, int(std::ceil(width / std::max(1.0f, box.x))));   // wrapped onto further lines
            }
            start = end + 1;
        }
        EXPECT_LE(float(lines * t->fontSize), box.y + 1) << t->gameObject().path() << ": \"" << t->text << "\" is too tall";
    }
    std::vector<int> sizes;
    for (Text* t : ms()->Buttons->getComponentsInChildren<Text>(true)) sizes.push_back(t->fontSize);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), *std::max_element(sizes.begin(), sizes.end()));
    Transform* body = ms()->CanvasObj.WatchVideoScreen->transform().find("Box/Body");
    ASSERT_NE(body, nullptr) << "the more-time offer has no body text";
    EXPECT_NE(body->gameObject().getComponent<Text>()->text.find("120"), std::string::npos);
}

} // namespace gptest
