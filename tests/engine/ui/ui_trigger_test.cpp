// Overlap events between UI elements: a list item sliding under a fixed marker.
#include <string>
#include <vector>

#include "engine/ui/ui_trigger.hpp"
#include "ui_test_support.hpp"

using namespace uitest;

namespace {

// Writes what it hears as "+Name" / "-Name".
class Recorder : public Behaviour, public UiOverlapListener {
public:
    std::vector<std::string>* log = nullptr;
    void onUiTriggerEnter(UiTrigger& other) override { log->push_back("+" + other.gameObject().name()); }
    void onUiTriggerExit(UiTrigger& other) override { log->push_back("-" + other.gameObject().name()); }
};

class UiTriggerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = makeCanvas();
        marker = at("Marker", canvas, {640, 360}, {100, 100});
        marker->addComponent<UiTrigger>();
        auto* r = marker->addComponent<Recorder>();
        r->log = &heard;
        list = at("List", canvas, {200, 360}, {0, 0});
        for (int i = 0; i < 3; ++i) {
            GameObject* item = at(("Item" + std::to_string(i)).c_str(), list, {float(i) * 150, 0}, {100, 100});
            item->addComponent<UiTrigger>();
            item->addComponent<Recorder>()->log = &itemHeard;
            items.push_back(item);
        }
        frames(1);
    }
    // Moves the list so that its left end is at x (reference pixels) and runs a frame.
    void slideTo(float x) {
        list->getComponent<RectTransform>()->setAnchoredPosition({x, -360});
        frames(1);
    }

    Canvas* canvas = nullptr;
    GameObject* marker = nullptr;
    GameObject* list = nullptr;
    std::vector<GameObject*> items;
    std::vector<std::string> heard, itemHeard;
};

TEST_F(UiTriggerTest, ItemsSlidingUnderTheMarkerEnterAndLeaveInTurn) {
    EXPECT_TRUE(heard.empty()) << "nothing overlaps at the start";
    slideTo(640);   // item 0 right under the marker
    EXPECT_EQ(heard, (std::vector<std::string>{"+Item0"}));
    EXPECT_EQ(itemHeard, (std::vector<std::string>{"+Marker"})) << "both sides hear it";
    slideTo(640);
    EXPECT_EQ(heard.size(), 1u) << "a lasting overlap is reported once";
    slideTo(640 - 150);   // item 1 under it, item 0 gone
    EXPECT_EQ(heard, (std::vector<std::string>{"+Item0", "-Item0", "+Item1"}));
    EXPECT_EQ(marker->getComponent<UiTrigger>()->overlapping(),
              (std::vector<UiTrigger*>{items[1]->getComponent<UiTrigger>()}));
    // Edges that only touch do not overlap: item 0's left edge on the marker's right edge.
    slideTo(640 + 100);
    EXPECT_EQ(heard.back(), "-Item1");
    EXPECT_TRUE(marker->getComponent<UiTrigger>()->overlapping().empty());
}

TEST_F(UiTriggerTest, HidingDisablingOrDestroyingEndsTheOverlapAtOnce) {
    struct Case {
        const char* what;
        void (*end)(GameObject& item);
    };
    const Case cases[] = {
        {"item hidden", [](GameObject& g) { g.setActive(false); }},
        {"trigger disabled", [](GameObject& g) { g.getComponent<UiTrigger>()->setEnabled(false); }},
        {"item destroyed", [](GameObject& g) { destroyImmediate(&g); }},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slideTo(640 - 150.0f * float(i));
        heard.clear();
        c.end(*items[size_t(i)]);
        EXPECT_EQ(heard, (std::vector<std::string>{"-Item" + std::to_string(i)})) << "before the next frame";
        frames(1);
        EXPECT_EQ(heard.size(), 1u);
        ++i;
    }
    // A hidden marker hears nothing until it shows again over an item.
    items[1]->getComponent<UiTrigger>()->setEnabled(true);
    marker->setActive(false);
    heard.clear();
    slideTo(640 - 150);
    EXPECT_TRUE(heard.empty());
    marker->setActive(true);
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"+Item1"}));
}

TEST_F(UiTriggerTest, ScaledItemsUseTheirScaledRectangleAndOtherCanvasesNeverMeet) {
    slideTo(640 + 110);   // item 0 just right of the marker
    EXPECT_TRUE(heard.empty());
    items[0]->transform().setLocalScale({1.5f, 1.5f, 1});   // grows over the marker's edge
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"+Item0"}));

    Canvas* other = makeCanvas("Other");
    GameObject* stranger = at("Stranger", other, {640, 360}, {100, 100});
    stranger->addComponent<UiTrigger>();
    frames(1);
    EXPECT_EQ(heard.size(), 1u) << "an element of another canvas is not a neighbour";
}

} // namespace
