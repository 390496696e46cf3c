// Hit testing: what a pointer lands on, and why an element would not take a tap at its centre.
#include "engine/ui/slider.hpp"
#include "ui_test_support.hpp"

using namespace uitest;

namespace {

// Stands in for the render module's camera component.
class FakeCamera : public Behaviour {};

TEST_F(UiTest, TheTopMostRaycastTargetIsHit) {
    Canvas* canvas = makeCanvas();
    Image* back = imageAt("Back", canvas, {640, 360}, {1280, 720});
    Image* a = imageAt("A", canvas, {400, 300}, {200, 200});
    Image* b = imageAt("B", canvas, {500, 300}, {200, 200});   // later sibling: over A
    Image* inner = imageAt("Inner", &a->gameObject(), {50, 50}, {40, 40});   // child: over its parent
    inner->rectTransform()->anchorMin = inner->rectTransform()->anchorMax = {0, 1};

    EXPECT_EQ(es().raycast({350, 300}), &a->gameObject());
    EXPECT_EQ(es().raycast({450, 300}), &b->gameObject());
    EXPECT_EQ(es().raycast({350, 250}), &inner->gameObject());
    EXPECT_EQ(es().raycast({1000, 600}), &back->gameObject());
    EXPECT_EQ(es().raycast({1300, 300}), nullptr);   // off the screen
    EXPECT_EQ(es().raycast({-1, 10}), nullptr);

    // Moving A to the end puts it over B.
    a->transform().setAsLastSibling();
    EXPECT_EQ(es().raycast({450, 300}), &a->gameObject());
}

TEST_F(UiTest, WhatIsHiddenOrLetsRaysThroughIsNotHit) {
    Canvas* canvas = makeCanvas();
    Image* back = imageAt("Back", canvas, {640, 360}, {1280, 720});
    Image* top = imageAt("Top", canvas, {640, 360}, {200, 200});
    const Vec2 p{640, 360};
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    CanvasGroup* group = nullptr;
    const Case cases[] = {
        {"object hidden", [&] { top->gameObject().setActive(false); }, [&] { top->gameObject().setActive(true); }},
        {"graphic disabled", [&] { top->setEnabled(false); }, [&] { top->setEnabled(true); }},
        {"not a raycast target", [&] { top->raycastTarget = false; }, [&] { top->raycastTarget = true; }},
        {"group lets rays through",
         [&] {
             group = top->gameObject().addComponent<CanvasGroup>();
             group->blocksRaycasts = false;
         },
         [&] { group->setEnabled(false); }},
        {"scaled to nothing", [&] { top->transform().setLocalScale({0, 0, 1}); },
         [&] { top->transform().setLocalScale({1, 1, 1}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(es().raycast(p), &top->gameObject());
        c.change();
        EXPECT_EQ(es().raycast(p), &back->gameObject());
        c.undo();
        EXPECT_EQ(es().raycast(p), &top->gameObject());
    }
    // An invisible image still catches pointers (a transparent hit area).
    top->color.a = 0;
    EXPECT_EQ(es().raycast(p), &top->gameObject());
    // The whole canvas turned off.
    canvas->setEnabled(false);
    EXPECT_EQ(es().raycast(p), nullptr);
}

TEST_F(UiTest, CanvasesAreHitInDrawOrder) {
    Canvas* low = makeCanvas("Low", 5);
    Canvas* high = makeCanvas("High", 10);
    Canvas* later = makeCanvas("Later", 5);
    Image* inLow = imageAt("L", low, {640, 360}, {100, 100});
    Image* inHigh = imageAt("H", high, {640, 360}, {100, 100});
    Image* inLater = imageAt("La", later, {700, 360}, {100, 100});
    const Vec2 shared{660, 360};

    EXPECT_EQ(es().raycast(shared), &inHigh->gameObject());
    high->sortingOrder = 0;   // equal orders fall back to hierarchy order: the later root is on top
    EXPECT_EQ(es().raycast(shared), &inLater->gameObject());
    later->transform().setAsFirstSibling();
    EXPECT_EQ(es().raycast(shared), &inLow->gameObject());

    // A canvas drawn by a camera sits below every overlay, whatever its sorting order.
    auto* cam = GameObject::create("UICam")->addComponent<FakeCamera>();
    low->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    low->worldCamera = cam;
    low->sortingOrder = 100;
    EXPECT_EQ(es().raycast(shared), &inLater->gameObject());
    // With its camera hidden it is drawn as an overlay again.
    cam->gameObject().setActive(false);
    EXPECT_EQ(es().raycast(shared), &inLow->gameObject());
    // World-space canvases are not hit from the screen.
    low->renderMode = CanvasRenderMode::WorldSpace;
    later->setEnabled(false);
    EXPECT_EQ(es().raycast(shared), &inHigh->gameObject());
    EXPECT_EQ(Canvas::shownCanvases().front(), low);
}

TEST_F(UiTest, HitsFollowRotationScaleAndMasks) {
    Canvas* canvas = makeCanvas();
    Image* bar = imageAt("Bar", canvas, {640, 360}, {300, 40});
    bar->transform().setLocalEulerAngles({0, 0, 90});   // now 40 wide, 300 tall
    EXPECT_EQ(es().raycast({640, 480}), &bar->gameObject());
    EXPECT_EQ(es().raycast({760, 360}), nullptr);
    bar->transform().setLocalEulerAngles({0, 0, 45});
    EXPECT_EQ(es().raycast({640 + 90, 360 - 90}), &bar->gameObject());   // along the diagonal
    EXPECT_EQ(es().raycast({640 + 90, 360 + 90}), nullptr);

    // A list row scrolled out of its masked view can be neither seen nor tapped.
    auto* view = at("View", canvas, {200, 200}, {200, 100});
    view->addComponent<RectMask>();
    Image* row = imageAt("Row", view, {250, 50}, {200, 100});   // half inside, half past the right edge
    EXPECT_EQ(es().raycast({250, 200}), &row->gameObject());
    EXPECT_EQ(es().raycast({330, 200}), nullptr);
    auto els = canvas->elements();
    ASSERT_EQ(els.size(), 2u);
    EXPECT_TRUE(els[1].clipped);
    expectRect(els[1].clip, {100, 470}, {300, 570});
}

TEST_F(UiTest, CanvasGroupsFadeAndTheirFlagsCombine) {
    Canvas* canvas = makeCanvas();
    auto* panel = at("Panel", canvas, {640, 360}, {400, 400});
    auto* outer = panel->addComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    auto* inner = at("Inner", panel, {200, 200}, {100, 100});
    auto* innerGroup = inner->addComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    Image* img = inner->addComponent<Image>();
    img->color = Color(1, 1, 1, 0.8f);
    auto els = canvas->elements();
    ASSERT_EQ(els.size(), 1u);
    EXPECT_NEAR(els[0].drawColor().a, 0.2f, 1e-6f);
    Button* b = inner->addComponent<Button>();
    EXPECT_TRUE(b->isInteractable());
    outer->interactable = false;
    EXPECT_FALSE(b->isInteractable());
    outer->setEnabled(false);   // a turned-off group has no say
    EXPECT_TRUE(b->isInteractable());
}

TEST_F(UiTest, WhyNotTappableNamesTheReason) {
    Canvas* canvas = makeCanvas();
    imageAt("Back", canvas, {640, 360}, {1280, 720})->raycastTarget = false;   // a backdrop that lets taps through
    Button* ok = buttonAt("Ok", canvas, {200, 200});
    Button* covered = buttonAt("Covered", canvas, {500, 200});
    auto* popup = at("Popup", canvas, {500, 200}, {300, 300});
    popup->addComponent<Image>();
    Button* locked = buttonAt("Locked", canvas, {800, 200});
    locked->setInteractable(false);
    Button* hidden = buttonAt("Hidden", canvas, {200, 500});
    hidden->gameObject().setActive(false);
    Button* offscreen = buttonAt("Offscreen", canvas, {1400, 500});
    Button* popping = buttonAt("Popping", canvas, {500, 500});
    popping->transform().setLocalScale({0, 0, 1});   // a popup before its grow tween
    Button* noImage = buttonAt("NoImage", canvas, {800, 500});
    noImage->getComponent<Image>()->setEnabled(false);
    imageAt("Tray", canvas, {1000, 500}, {300, 150});   // drawn below the next button
    Button* seeThrough = buttonAt("SeeThrough", canvas, {1000, 500});
    seeThrough->getComponent<Image>()->raycastTarget = false;
    Button* withLabel = buttonAt("WithLabel", canvas, {1000, 200});
    auto* label = at("Label", &withLabel->gameObject(), {100, 50}, {200, 100});   // covers all of its button
    label->addComponent<Text>()->text = "GO";
    Button* inGroup = buttonAt("InGroup", canvas, {1150, 650}, {100, 100});
    inGroup->gameObject().addComponent<CanvasGroup>()->interactable = false;
    auto* plain = GameObject::create("Plain");   // not under a canvas
    RectTransform::of(*plain);
    auto* slider = at("Slider", canvas, {200, 650}, {300, 40});
    slider->addComponent<Image>();
    slider->addComponent<Slider>();
    auto* handleArea = at("HandleArea", slider, {150, 20}, {300, 40});
    Image* handle = imageAt("Handle", handleArea, {150, 20}, {300, 40});
    handle->gameObject().addComponent<Button>();   // a widget inside the slider takes the centre

    const struct {
        const GameObject* target;
        std::string reason;
    } cases[] = {
        {&ok->gameObject(), ""},
        {&covered->gameObject(), "covered by Canvas/Popup"},
        {&locked->gameObject(), "not interactable"},
        {&hidden->gameObject(), "hidden"},
        {&offscreen->gameObject(), "outside the screen"},
        {&popping->gameObject(), "hidden"},
        {&noImage->gameObject(), "hidden"},
        {&seeThrough->gameObject(), "not interactable"},
        {&withLabel->gameObject(), ""},
        {label, ""},
        {&inGroup->gameObject(), "not interactable"},
        {plain, "not a UI element"},
        {slider, "covered by Canvas/Slider/HandleArea/Handle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->name());
        EXPECT_EQ(es().whyNotTappable(*c.target), c.reason);
    }
    canvas->setEnabled(false);
    EXPECT_EQ(es().whyNotTappable(ok->gameObject()), "hidden");
    // A covering element on a higher canvas is named too.
    canvas->setEnabled(true);
    Canvas* overlay = makeCanvas("Overlay", 3);
    imageAt("Fade", overlay, {640, 360}, {1280, 720});
    EXPECT_EQ(es().whyNotTappable(ok->gameObject()), "covered by Overlay/Fade");
}

} // namespace
