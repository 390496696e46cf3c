// Pointer dispatch: presses, releases and clicks on buttons; several fingers at once; buttons that
// change while held; behaviours that take pointer events themselves.
#include <optional>

#include "ui_test_support.hpp"

using namespace uitest;

namespace {

// A behaviour taking presses itself, as the nitro button's handler does.
class PressRecorder : public Behaviour, public PointerPressHandler {
public:
    int downs = 0, ups = 0, clicks = 0;
    void handlePointerDown(const PointerEvent&) override { ++downs; }
    void handlePointerUp(const PointerEvent&) override { ++ups; }
    void handlePointerClick(const PointerEvent&) override { ++clicks; }
};

class PointerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = makeCanvas();
        imageAt("Back", canvas, {640, 360}, {1280, 720});
        button = buttonAt("Gas", canvas, {1100, 600});   // spans x 1000..1200, y 550..650
        log.watch(button);
    }
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    ButtonLog log;
    const Vec2 inside{1100, 600}, outside{300, 300};
};

TEST_F(PointerTest, ClicksNeedThePressAndTheReleaseOnTheButton) {
    struct Step {
        Vec2 down;
        std::optional<Vec2> move1, move2;
        Vec2 up;
        int downs, ups, clicks;
        const char* what;
    };
    const Vec2 in{1100, 600}, in2{1180, 640}, out{300, 300}, edge{1000, 550};
    const Step steps[] = {
        {in, {}, {}, in, 1, 1, 1, "pressed and released on it"},
        {in, {}, {}, out, 1, 1, 0, "released elsewhere"},
        {out, {}, {}, in, 0, 0, 0, "pressed elsewhere, released on it"},
        {in, out, in2, in2, 1, 1, 1, "slid off and back before the release"},
        {in, {}, {}, edge, 1, 1, 1, "released on its corner"},
        {in, in2, {}, in2, 1, 1, 1, "moved a little while held"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        log = {};
        es().pointerDown(0, s.down);
        if (s.move1) es().pointerMove(0, *s.move1);
        if (s.move2) es().pointerMove(0, *s.move2);
        es().pointerUp(0, s.up);
        EXPECT_EQ(log.down, s.downs);
        EXPECT_EQ(log.up, s.ups);
        EXPECT_EQ(log.clicks, s.clicks);
        EXPECT_FALSE(button->isHeld());
    }
}

TEST_F(PointerTest, APressOnALabelGoesToItsButtonAndOtherButtonsStayQuiet) {
    auto* label = at("Label", &button->gameObject(), {100, 50}, {120, 40});
    label->addComponent<Text>()->text = "GAS";
    Button* brake = buttonAt("Brake", canvas, {180, 600});
    ButtonLog brakeLog;
    brakeLog.watch(brake);

    tap({1100, 600});   // on the label
    EXPECT_EQ(log.clicks, 1);
    // Pressed on one button, released on another: neither clicks.
    es().pointerDown(0, {1100, 600});
    es().pointerUp(0, {180, 600});
    EXPECT_EQ(log.clicks, 1);
    EXPECT_EQ(log.up, 2);
    EXPECT_EQ(brakeLog.down + brakeLog.up + brakeLog.clicks, 0);
}

TEST_F(PointerTest, FingersAreIndependent) {
    Button* pause = buttonAt("Pause", canvas, {640, 60});
    ButtonLog pauseLog;
    pauseLog.watch(pause);

    es().pointerDown(1, inside);   // holding the gas
    es().pointerDown(2, {640, 60});
    es().pointerMove(2, {650, 70});
    es().pointerUp(2, {650, 70});
    EXPECT_EQ(pauseLog.clicks, 1);
    EXPECT_TRUE(button->isHeld());
    EXPECT_EQ(log.up, 0);
    EXPECT_EQ(es().pressedObject(1), &button->gameObject());
    EXPECT_EQ(es().pressedObject(2), nullptr);

    // A second finger on the same button: each press pairs with its own release.
    es().pointerDown(3, {1150, 620});
    EXPECT_EQ(log.down, 2);
    es().pointerUp(1, outside);
    EXPECT_EQ(log.up, 1);
    EXPECT_TRUE(button->isPressed());   // still held by finger 3
    es().pointerUp(3, {1150, 620});
    EXPECT_EQ(log.up, 2);
    EXPECT_EQ(log.clicks, 1);   // only finger 3 lifted over it
    EXPECT_FALSE(button->isHeld());
}

TEST_F(PointerTest, PressedStateAndTintFollowTheFinger) {
    Image* img = button->getComponent<Image>();
    button->pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    es().pointerDown(0, inside);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(img->tint(), button->pressedColor);
    es().pointerMove(0, outside);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(button->isHeld());
    EXPECT_EQ(img->tint(), button->normalColor);
    es().pointerMove(0, inside);
    EXPECT_TRUE(button->isPressed());
    es().pointerUp(0, inside);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(img->tint(), button->normalColor);
    button->setInteractable(false);
    EXPECT_EQ(img->tint(), button->disabledColor);
    // A canvas group turning the button off shows on the next frame.
    button->setInteractable(true);
    button->gameObject().addComponent<CanvasGroup>()->interactable = false;
    frames(1);
    EXPECT_EQ(img->tint(), button->disabledColor);
    // The pressed state reads like a field.
    const auto* cls = Reflection::classOf(*button);
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->findField("pressed"), nullptr);
    EXPECT_FALSE(cls->findField("pressed")->access->get(static_cast<Object*>(button)).asBool());
}

TEST_F(PointerTest, ANonInteractableButtonSwallowsPointersWithoutReacting) {
    // A button behind it must not get the press either.
    Button* behind = buttonAt("Behind", canvas, {1100, 600}, {400, 300});
    behind->transform().setAsFirstSibling();
    ButtonLog behindLog;
    behindLog.watch(behind);
    button->setInteractable(false);
    tap(inside);
    EXPECT_EQ(log.down + log.up + log.clicks, 0);
    EXPECT_EQ(behindLog.down + behindLog.up + behindLog.clicks, 0);
    EXPECT_EQ(es().raycast(inside), &button->gameObject());

    // Made non-interactable while held: the release still comes, the click does not.
    button->setInteractable(true);
    es().pointerDown(0, inside);
    button->setInteractable(false);
    es().pointerUp(0, inside);
    EXPECT_EQ(log.down, 1);
    EXPECT_EQ(log.up, 1);
    EXPECT_EQ(log.clicks, 0);
    // Interactable again when the next press comes: no click is owed from before.
    button->setInteractable(true);
    es().pointerDown(0, outside);
    es().pointerUp(0, inside);
    EXPECT_EQ(log.clicks, 0);
}

TEST_F(PointerTest, AButtonHiddenOrDisabledWhileHeldIsReleasedAtOnce) {
    GameObject* panel = GameObject::create("Controls", &canvas->transform());
    RectTransform::of(*panel).anchorMin = {0, 0};
    RectTransform::of(*panel).anchorMax = {1, 1};
    RectTransform::of(*panel).sizeDelta = {0, 0};
    button->transform().setParent(&panel->transform(), false);
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"object hidden", [&] { button->gameObject().setActive(false); }, [&] { button->gameObject().setActive(true); }},
        {"parent panel hidden", [&] { panel->setActive(false); }, [&] { panel->setActive(true); }},
        {"button disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log = {};
        es().pointerDown(0, inside);
        ASSERT_EQ(log.down, 1);
        c.change();
        EXPECT_EQ(log.up, 1);   // released now, not when the finger lifts
        EXPECT_FALSE(button->isHeld());
        EXPECT_EQ(es().pressedObject(0), nullptr);
        c.undo();
        es().pointerUp(0, inside);
        EXPECT_EQ(log.up, 1);
        EXPECT_EQ(log.clicks, 0);
        EXPECT_FALSE(es().isPointerDown(0));
    }
    // The handler of the press itself hides the button.
    log = {};
    button->onPointerDown.addListener([&] { button->gameObject().setActive(false); });
    es().pointerDown(0, inside);
    EXPECT_EQ(log.down, 1);
    EXPECT_EQ(log.up, 1);
    es().pointerUp(0, inside);
    EXPECT_EQ(log.up, 1);
    EXPECT_EQ(log.clicks, 0);
}

TEST_F(PointerTest, ADestroyedButtonIsForgottenQuietly) {
    es().pointerDown(0, inside);
    destroy(&button->gameObject());
    frames(1);
    es().pointerUp(0, inside);
    EXPECT_EQ(log.up, 0);
    EXPECT_EQ(log.clicks, 0);
    EXPECT_EQ(es().pressedObject(0), nullptr);
}

TEST_F(PointerTest, BehavioursReceivePressesEvenWhenTheButtonIsLocked) {
    auto* rec = button->gameObject().addComponent<PressRecorder>();
    button->setInteractable(false);   // a dry nitro gauge: the button is greyed out, its handler still hears
    tap(inside);
    EXPECT_EQ(rec->downs, 1);
    EXPECT_EQ(rec->ups, 1);
    EXPECT_EQ(rec->clicks, 1);
    EXPECT_EQ(log.down + log.clicks, 0);

    // A handler on an object without a button, hidden while held, is released by the next frame.
    auto* area = at("SteerArea", canvas, {200, 500}, {300, 300});
    area->addComponent<Image>();
    auto* steer = area->addComponent<PressRecorder>();
    es().pointerDown(4, {200, 500});
    area->setActive(false);
    EXPECT_EQ(steer->ups, 0);
    frames(1);
    EXPECT_EQ(steer->ups, 1);
    area->setActive(true);
    es().pointerUp(4, {200, 500});
    EXPECT_EQ(steer->ups, 1);
    EXPECT_EQ(steer->clicks, 0);
    // A disabled handler is not called; the press passes to the nearest live one above.
    steer->setEnabled(false);
    auto* parentRec = canvas->gameObject().addComponent<PressRecorder>();
    tap({200, 500});
    EXPECT_EQ(steer->downs, 1);
    EXPECT_EQ(parentRec->downs, 1);
}

TEST_F(PointerTest, PointerOverUiAndCancelling) {
    EXPECT_FALSE(es().isPointerOverUI(7));   // never seen
    canvas->transform().find("Back")->gameObject().setActive(false);
    es().pointerMove(7, {640, 360});   // a mouse hovering over empty screen
    EXPECT_FALSE(es().isPointerOverUI(7));
    es().pointerMove(7, inside);
    EXPECT_TRUE(es().isPointerOverUI(7));

    es().pointerDown(1, inside);
    es().cancelAll();
    EXPECT_EQ(log.down, 1);
    EXPECT_EQ(log.up, 1);
    EXPECT_FALSE(es().isPointerDown(1));
    es().pointerUp(1, inside);   // the lift after a cancel is ignored
    EXPECT_EQ(log.up, 1);
    EXPECT_EQ(log.clicks, 0);

    // A lost release (a second press of the same pointer) ends the first press without a click.
    es().pointerDown(1, inside);
    es().pointerDown(1, outside);
    EXPECT_EQ(log.up, 2);
    EXPECT_FALSE(button->isHeld());
    es().pointerUp(1, inside);
    EXPECT_EQ(log.clicks, 0);
}

} // namespace
