// Rectangle layout: anchors, pivot and size; scaling to screens of other sizes and shapes; the
// Transform driving position, scale and rotation; the two outside coordinate frames.
#include "ui_test_support.hpp"

using namespace uitest;

namespace {

struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vec2 min, max;   // expected, canvas space (lower-left origin, y up) on the 1280×720 canvas
};

TEST_F(UiTest, AnchorsPivotAndSizePlaceTheRectangle) {
    const LayoutCase cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 100}, {0, 0}, {590, 310}, {690, 410}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {10, 20}, {210, 120}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -20}, {1070, 600}, {1270, 700}},
        {"stretched over the parent", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
        {"stretched with an inset", {0, 0}, {1, 1}, {.5f, .5f}, {-40, -20}, {0, 0}, {20, 10}, {1260, 710}},
        {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 80}, {0, 0}, {0, 0}, {1280, 80}},
        {"pivot at its upper-left", {.5f, .5f}, {.5f, .5f}, {0, 1}, {100, 50}, {0, 0}, {640, 310}, {740, 360}},
        {"stretched offset", {0, 0}, {1, 1}, {0, 0}, {-1280, -620}, {30, 40}, {30, 40}, {30, 140}},
    };
    Canvas* canvas = makeCanvas();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* go = GameObject::create(c.what, &canvas->transform());
        auto* rt = go->addComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->setAnchoredPosition(c.anchoredPosition);
        expectRect(rt->rectInCanvas(), c.min, c.max);
        expectNear(rt->size(), c.max - c.min);
        // The same box seen from the top-left corner, y down.
        expectRect(rt->rectInReference(), {c.min.x, 720 - c.max.y}, {c.max.x, 720 - c.min.y});
    }
}

TEST_F(UiTest, ChildrenAreLaidOutInTheirParentsRectangle) {
    Canvas* canvas = makeCanvas();
    auto* panel = GameObject::create("Panel", &canvas->transform());
    auto& p = RectTransform::of(*panel);
    p.anchorMin = p.anchorMax = {0, 0};
    p.pivot = {0, 0};
    p.sizeDelta = {400, 200};
    p.setAnchoredPosition({100, 50});

    auto* fill = GameObject::create("Fill", &panel->transform());
    auto& f = RectTransform::of(*fill);
    f.anchorMin = {0, 0};
    f.anchorMax = {0.25f, 1};
    f.sizeDelta = {0, 0};
    expectRect(f.rectInCanvas(), {100, 50}, {200, 250});

    auto* badge = GameObject::create("Badge", &panel->transform());
    auto& b = RectTransform::of(*badge);
    b.anchorMin = b.anchorMax = {1, 1};
    b.pivot = {1, 1};
    b.sizeDelta = {40, 40};
    expectRect(b.rectInCanvas(), {460, 210}, {500, 250});

    // An object without a RectTransform shares its parent's rectangle.
    auto* group = GameObject::create("Group", &panel->transform());
    auto* label = GameObject::create("Label", &group->transform());
    auto& l = RectTransform::of(*label);
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 1};
    l.sizeDelta = {0, 0};
    expectRect(l.rectInCanvas(), {100, 50}, {500, 250});

    // Resizing the parent moves what is anchored to it.
    p.sizeDelta = {600, 300};
    expectRect(b.rectInCanvas(), {660, 310}, {700, 350});
    expectRect(f.rectInCanvas(), {100, 50}, {250, 350});
}

struct ScreenCase {
    int w, h;
    float match;
    float scale;     // screen pixels per canvas unit
    Vec2 canvas;     // canvas size in canvas units
};

TEST_F(UiTest, TheReferenceLayoutScalesToTheScreen) {
    const ScreenCase cases[] = {
        {1280, 720, 0.5f, 1.0f, {1280, 720}},
        {2560, 1440, 0.5f, 2.0f, {1280, 720}},
        {1920, 1080, 0.5f, 1.5f, {1280, 720}},
        {1024, 768, 0.5f, 0.923760f, {1108.513f, 831.384f}},   // 4:3: wider and taller than the layout
        {1024, 768, 0.0f, 0.8f, {1280, 960}},                  // following the width
        {1024, 768, 1.0f, 1.066667f, {960, 720}},              // following the height
        {2340, 1080, 0.5f, 1.655957f, {1413.080f, 652.191f}},  // a long phone
    };
    Canvas* canvas = makeCanvas();
    // A control in the lower-right corner: 20 units in from both edges.
    auto* gas = GameObject::create("Gas", &canvas->transform());
    auto& rt = RectTransform::of(*gas);
    rt.anchorMin = rt.anchorMax = {1, 0};
    rt.pivot = {1, 0};
    rt.sizeDelta = {100, 100};
    rt.setAnchoredPosition({-20, 20});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        screen().setSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        screen().matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        expectNear(canvas->size(), c.canvas, 0.01f);
        expectNear(screen().referenceSize(), c.canvas, 0.01f);
        // Reference-layout pixels are canvas units seen from the top-left corner.
        expectNear(rt.centerInReference(), {c.canvas.x - 70, c.canvas.y - 70}, 0.01f);
        // In device pixels the control stays 20 units (scaled) from the corner.
        const Vec2 px = screen().referenceToScreen(rt.centerInReference());
        expectNear(px, {c.w - 70 * c.scale, c.h - 70 * c.scale}, 0.05f);
        expectNear(screen().screenToReference({float(c.w), float(c.h)}), c.canvas, 0.01f);
    }
}

TEST_F(UiTest, ACanvasWithItsOwnReferenceConvertsThroughTheScreen) {
    screen().setSize(2560, 1440);
    Canvas* canvas = makeCanvas();
    canvas->referenceResolution = {640, 360};   // canvas units are four screen pixels here
    EXPECT_NEAR(canvas->scaleFactor(), 4.0f, 1e-5f);
    expectNear(canvas->size(), {640, 360});
    // Reference-layout pixels stay those of the screen's reference layout (1280×720 here).
    expectNear(canvas->canvasToReference({640, 360}), {1280, 0});
    expectNear(canvas->referenceToCanvas({320, 180}), {160, 270});
    auto* icon = imageAt("Icon", canvas, {0, 0}, {40, 40});   // at the top-left, in canvas units
    icon->rectTransform()->setAnchoredPosition({20, -20});
    expectNear(icon->rectTransform()->centerInReference(), {40, 40});
    EXPECT_EQ(es().raycast({40, 40}), &icon->gameObject());
    EXPECT_EQ(es().raycast({100, 40}), nullptr);
}

TEST_F(UiTest, TheTransformMovesScalesAndTurnsTheElement) {
    Canvas* canvas = makeCanvas();
    auto* go = GameObject::create("Card", &canvas->transform());
    auto& rt = RectTransform::of(*go);
    rt.sizeDelta = {200, 100};

    // The anchored position is the Transform's local position, so moving either moves the element.
    go->transform().setLocalPosition({-180, 160, 5});
    expectNear(rt.anchoredPosition(), {-180, 160});
    expectRect(rt.rectInCanvas(), {360, 470}, {560, 570});
    rt.setAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(go->transform().localPosition().z, 5.0f);

    go->transform().setLocalScale({0.5f, 2, 1});
    expectRect(rt.rectInCanvas(), {590, 260}, {690, 460});
    go->transform().setLocalScale({1, 1, 1});

    go->transform().setLocalEulerAngles({0, 0, 90});
    expectRect(rt.rectInCanvas(), {590, 260}, {690, 460});
    const auto c = rt.cornersInCanvas();   // lower-left of the card now lies lower-right on the canvas
    expectNear(c[0], {690, 260});

    // A parent's scale applies to its children (a panel popping in).
    auto* child = GameObject::create("Child", &go->transform());
    auto& crt = RectTransform::of(*child);
    crt.sizeDelta = {20, 10};
    crt.setAnchoredPosition({50, 0});
    go->transform().setLocalEulerAngles({0, 0, 0});
    go->transform().setLocalScale({2, 2, 1});
    expectRect(crt.rectInCanvas(), {720, 350}, {760, 370});
}

} // namespace
