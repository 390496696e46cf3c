// The touch-layout check of a canvas on small layouts: a control covered by another element, a nested
// gauge button, a control's own decorations, and a popup that a later panel would cover.
#include "content_test_support.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tools/levelgen/check.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace {

using namespace engine;
using namespace levelgen;

// Lays out small canvases by hand and asks coveredControls which controls would lose their touch
// to another element. SetUp gives each test a canvas with a stretched HUD in the staging scene. A
// test adds elements, expects a fault naming both parties, then changes the layout and expects no
// fault at all. The order of siblings matters, because a later one is drawn over an earlier one.
class TouchLayout : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        canvas = GameObject::create("Canvas", staging);
        RectTransform::of(*canvas);
        canvas->addComponent<Canvas>()->referenceResolution = Vec2(1280, 720);
        hud = rect("HUD", canvas, kStretch, Vec2(0), Vec2(0));
    }
    // Both texts have to occur in the same fault; two faults that name one each do not count.
    static bool mentions(const std::vector<std::string>& faults, const std::string& a, const std::string& b) {
        for (const std::string& f : faults)
            if (f.find(a) != std::string::npos && f.find(b) != std::string::npos) return true;
        return false;
    }
    GameObject* canvas = nullptr;
    GameObject* hud = nullptr;
};

TEST_F(TouchLayout, AControlUnderALaterHitAreaIsReported) {
    button("Left", hud, kBottomLeft, Vec2(110, 110), Vec2(150, 150), 0x202020, "<");
    GameObject* layer = rect("Layer", hud, kBottomLeft, Vec2(200, 200), Vec2(400, 400));
    // At opacity 0 the layer shows nothing; the last argument, which makes it a raycast target, is
    // what lets it take the touch.
    image(layer, 0xffffff, 0.0f, true);
    EXPECT_TRUE(mentions(coveredControls(*canvas), "HUD/Left", "HUD/Layer"));
    layer->setActive(false);   // the states the caller sets are the ones checked
    EXPECT_TRUE(coveredControls(*canvas).empty());
}

TEST_F(TouchLayout, AButtonsOwnImagesAndNestedGaugeBelongToIt) {
    GameObject* nitro = button("Nitro", hud, kBottomRight, Vec2(-110, 330), Vec2(150, 150), 0x1a8cff, "NOS");
    GameObject* gauge = rect("Gauge", nitro, kStretch, Vec2(0), Vec2(-16, -16));
    gauge->addComponent<Button>();
    Image* fill = image(gauge, 0x7ad0ff, 0.9f, true);
    EXPECT_TRUE(mentions(coveredControls(*canvas), "HUD/Nitro at", "Nitro/Gauge")) << "the gauge takes the touch";
    // The gauge keeps its Button, but without a raycast target it no longer catches touches, so
    // they reach the nitro button behind it.
    fill->raycastTarget = false;
    image(rect("Decor", nitro, kStretch, Vec2(0), Vec2(0)), 0xffffff, 0.5f, true);   // drawn on it, no button of its own
    EXPECT_TRUE(coveredControls(*canvas).empty());
}

TEST_F(TouchLayout, APopupMustNotBeDrawnBelowAPanel) {
    GameObject* popup = rect("Popup", canvas, kTop, Vec2(0, -130), Vec2(660, 230));
    image(popup, 0x202020);
    button("Continue", popup, kBottom, Vec2(0, 70), Vec2(320, 100), 0x2ab84a, "CONTINUE");
    GameObject* offer = panel("Offer", canvas, "OFFER");
    EXPECT_TRUE(mentions(coveredControls(*canvas), "Popup/Continue", "Offer"));
    // The popup is already a child of the canvas, so the last index is the count less one.
    popup->transform().setSiblingIndex(canvas->transform().childCount() - 1);
    EXPECT_TRUE(coveredControls(*canvas).empty());
    (void)offer;
}

} // namespace
