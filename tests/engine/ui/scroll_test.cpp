// Scroll views: dragging the content, its bounds, gliding after release, and buttons in the list.
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "ui_test_support.hpp"

using namespace uitest;

namespace {

class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = makeCanvas();
        // A 400×100 view at (640, 360) (x 440..840) showing a row of six 200-wide level buttons.
        auto* viewGo = at("Levels", canvas, {640, 360}, {400, 100});
        viewGo->addComponent<Image>();
        viewGo->addComponent<RectMask>();
        scroll = viewGo->addComponent<ScrollRect>();
        scroll->vertical = false;
        auto* contentGo = GameObject::create("Content", &viewGo->transform());
        content = &RectTransform::of(*contentGo);
        content->anchorMin = content->anchorMax = {0, 0.5f};
        content->pivot = {0, 0.5f};
        content->sizeDelta = {1200, 100};
        scroll->content = content;
        for (int i = 0; i < 6; ++i) {
            levels.push_back(buttonAt(("L" + std::to_string(i)).c_str(), contentGo, {100.0f + 200 * i, 50}, {180, 80}));
            levels.back()->onClick.addListener([this, i] { clicked.push_back(i); });
        }
    }
    // Left edge of the content on the canvas.
    float contentLeft() const { return content->rectInCanvas().min.x; }
    void drag(Vec2 from, Vec2 to, int steps = 4) {
        es().pointerDown(0, from);
        for (int i = 1; i <= steps; ++i) {
            es().pointerMove(0, from + (to - from) * (float(i) / steps));
            frames(1);
        }
        es().pointerUp(0, to);
    }

    Canvas* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Button*> levels;
    std::vector<int> clicked;
};

TEST_F(ScrollTest, DraggingMovesTheContentAlongItsAxis) {
    scroll->inertia = false;
    es().pointerDown(0, {700, 360});
    es().pointerMove(0, {650, 360});   // past the threshold: the drag starts here
    EXPECT_TRUE(scroll->isDragging());
    es().pointerMove(0, {500, 400});   // the vertical part is ignored
    EXPECT_NEAR(contentLeft(), 440 - 150, 1e-3f);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-5f);
    es().pointerUp(0, {500, 400});
    EXPECT_FALSE(scroll->isDragging());
    frames(3);
    EXPECT_NEAR(contentLeft(), 290, 1e-3f);   // no inertia: it stays
}

TEST_F(ScrollTest, DraggingAListCancelsThePressOnItsButtonButATapClicks) {
    ButtonLog log;
    log.watch(levels[1]);
    drag({740, 360}, {540, 360});   // starts on level 1
    EXPECT_EQ(log.down, 1);
    EXPECT_EQ(log.up, 1);
    EXPECT_TRUE(clicked.empty());
    scroll->stopMovement();
    scroll->setNormalizedPosition({0, 0});
    tap({740, 360});
    EXPECT_EQ(clicked, std::vector<int>{1});
    // A small wobble under the threshold is still a tap.
    es().pointerDown(0, {740, 360});
    es().pointerMove(0, {745, 363});
    es().pointerUp(0, {745, 363});
    EXPECT_EQ(clicked, (std::vector<int>{1, 1}));
}

TEST_F(ScrollTest, ClampedContentStaysWithinItsBounds) {
    scroll->movementType = ScrollMovement::Clamped;
    scroll->inertia = false;
    drag({500, 360}, {800, 360});   // pull the start into view: nothing past it
    EXPECT_NEAR(contentLeft(), 440, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().x, 0, 1e-5f);
    drag({800, 360}, {-300, 360}, 8);   // far past the end
    EXPECT_NEAR(content->rectInCanvas().max.x, 840, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-5f);
}

TEST_F(ScrollTest, ElasticContentPullsBackAfterAnOvershoot) {
    scroll->inertia = false;
    es().pointerDown(0, {500, 360});
    es().pointerMove(0, {520, 360});
    es().pointerMove(0, {720, 360});   // 200 past the start
    const float shown = contentLeft() - 440;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 150);   // resists
    es().pointerUp(0, {720, 360});
    frames(2);
    EXPECT_LT(contentLeft() - 440, shown);
    frames(30);
    EXPECT_NEAR(contentLeft(), 440, 0.05f);
}

TEST_F(ScrollTest, ReleasedWithSpeedItGlidesAndSlowsDownEvenWhilePaused) {
    Time::setTimeScale(0);   // the level list of a paused game still scrolls
    scroll->movementType = ScrollMovement::Clamped;
    drag({800, 360}, {600, 360});
    const float atRelease = contentLeft();
    EXPECT_LT(scroll->velocity().x, -100);
    frames(1);
    const float after1 = contentLeft();
    const float speed1 = std::fabs(scroll->velocity().x);
    EXPECT_LT(after1, atRelease);
    frames(1);
    EXPECT_LT(contentLeft(), after1);
    EXPECT_LT(std::fabs(scroll->velocity().x), speed1);   // slowing down
    EXPECT_LT(atRelease - after1, 60);   // one frame of a fling is not a jump
    frames(600);
    EXPECT_EQ(scroll->velocity().x, 0);
    EXPECT_GE(content->rectInCanvas().max.x, 840 - 1e-3f);   // stopped inside the bounds
    // Touching the list again stops a glide.
    drag({800, 360}, {700, 360});
    es().pointerDown(0, {640, 360});
    EXPECT_EQ(scroll->velocity().x, 0);
    es().pointerUp(0, {640, 360});
}

TEST_F(ScrollTest, NormalizedPositionPlacesTheContent) {
    scroll->setNormalizedPosition({1, 0});
    EXPECT_NEAR(content->rectInCanvas().max.x, 840, 1e-3f);
    scroll->setNormalizedPosition({0.5f, 0});
    EXPECT_NEAR(contentLeft(), 440 - 400, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().x, 0.5f, 1e-5f);
    // Code may also move the content itself (the level list scrolls toward the player's progress).
    content->setAnchoredPosition({576.5889f - 290 * 2, 0});
    EXPECT_NEAR(scroll->normalizedPosition().x, (440 - (440 + 576.5889f - 580)) / 800.0f, 1e-4f);
}

TEST_F(ScrollTest, ButtonsScrolledOutOfTheViewCannotBeTapped) {
    EXPECT_EQ(es().whyNotTappable(levels[0]->gameObject()), "");
    EXPECT_EQ(es().whyNotTappable(levels[4]->gameObject()), "hidden");   // x 1240 lies beyond the view
    EXPECT_EQ(es().raycast({900, 360}), nullptr);   // level 2's right part sticks out past the mask
    scroll->setNormalizedPosition({1, 0});
    EXPECT_EQ(es().whyNotTappable(levels[4]->gameObject()), "");
    EXPECT_EQ(es().whyNotTappable(levels[0]->gameObject()), "hidden");
}

} // namespace

// The wheel over the list (or anything on it) moves it a step at a time, the wheel's down to the right
// of a sideways list, and never past its ends; over nothing that scrolls it does nothing.
TEST_F(ScrollTest, TheWheelStepsASidewaysListWithinItsEnds) {
    scroll->scrollSensitivity = 100;
    struct Step { Vec2 at, steps; float left; bool taken; };
    const std::vector<Step> steps = {
        {{700, 360}, {0, -1}, 340, true},    // down: what lies to the right comes in
        {{600, 360}, {0, -3}, 40, true},     // over a button: the list still takes it
        {{700, 360}, {0, -5}, -360, true},   // the end holds (1200 wide in a 400 view: -360 … 440)
        {{700, 360}, {-2, 0}, -160, true},   // a trackpad's two steps to the left
        {{700, 360}, {0, 9}, 440, true},     // up, back to the start and no further
        {{100, 100}, {0, -1}, 440, false},   // off the list
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.steps.x << "," << s.steps.y);
        GameObject* took = es().scroll(s.at, s.steps);
        EXPECT_EQ(took == &scroll->gameObject(), s.taken);
        frames(2);
        EXPECT_NEAR(contentLeft(), s.left, 1e-3f);
    }
    EXPECT_TRUE(clicked.empty()) << "the wheel presses nothing";
}
