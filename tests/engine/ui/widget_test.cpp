// Slider values and dragging, image fills, and the widgets' reflected state.
#include "engine/ui/slider.hpp"
#include "ui_test_support.hpp"

using namespace uitest;

namespace {

// A scene-bound receiver of the slider's value, as a volume control is.
class VolumeSink : public Behaviour {
public:
    std::vector<float> received;
    void ControlVolume(float v) { received.push_back(v); }
    // The slider's stored call refers to class and method by string, so this name must match the
    // one SetUp puts in the call.
    static void reflect(TypeInfo<VolumeSink>& t) { t.method("ControlVolume", &VolumeSink::ControlVolume); }
};

// Builds a slider the way a scene would: a track image, a fill and a handle each inside a
// stretched area, and a stored call to a sink in the same engine. With the default range of 0 to
// 1, one unit of value is 400 pixels of track, which is where the expected coordinates in the
// tests come from.
class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Reflection::registerClass<VolumeSink, Behaviour>("VolumeSink");
        canvas = makeCanvas();
        // A 400×40 slider centred at (640, 360): x 440..840. Its handle slides in an area of the same size.
        auto* go = at("Music", canvas, {640, 360}, {400, 40});
        go->addComponent<Image>();
        auto* fillArea = GameObject::create("FillArea", &go->transform());
        auto& fa = RectTransform::of(*fillArea);
        // Anchors on opposite corners with a zero sizeDelta make the area exactly as large as the
        // slider, so fill and track share the span 440..840.
        fa.anchorMin = {0, 0};
        fa.anchorMax = {1, 1};
        fa.sizeDelta = {0, 0};
        auto* fill = GameObject::create("Fill", &fillArea->transform());
        auto& f = RectTransform::of(*fill);
        f.anchorMin.y = 0;   // the slider drives x only
        f.anchorMax.y = 1;
        f.sizeDelta = {0, 0};
        // The fill lies over part of the track; with raycasts off it does not take presses meant
        // for the slider.
        fill->addComponent<Image>()->raycastTarget = false;
        auto* handleArea = GameObject::create("HandleArea", &go->transform());
        auto& ha = RectTransform::of(*handleArea);
        ha.anchorMin = {0, 0};
        ha.anchorMax = {1, 1};
        ha.sizeDelta = {0, 0};
        auto* handle = GameObject::create("Handle", &handleArea->transform());
        auto& h = RectTransform::of(*handle);
        h.anchorMin.y = 0;
        h.anchorMax.y = 1;
        // Only the width is fixed, at 40 pixels. At value 0.5 the handle is centred on x 640 and
        // covers 620..660, which decides below whether a press lands on it or on the bare track.
        h.sizeDelta = {40, 0};
        handle->addComponent<Image>();
        slider = go->addComponent<Slider>();
        slider->fillRect = &f;
        slider->handleRect = &h;
        sink = GameObject::create("Sound")->addComponent<VolumeSink>();
        // The stored argument is an empty Value, yet the tests expect the sink to receive the
        // slider's current value, so the event's own argument is what must arrive.
        slider->onValueChanged.calls.push_back({&sink->gameObject(), "VolumeSink", "ControlVolume", Value()});
    }
    Canvas* canvas = nullptr;
    Slider* slider = nullptr;
    VolumeSink* sink = nullptr;
};

TEST_F(SliderTest, TheValueIsClampedRoundedAndAnnouncedWithItsValue) {
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    // The columns are min, max, whole numbers, the value set and the value expected. With whole
    // numbers on, 3.4 goes to 3 and 3.6 to 4, and 12 is held at the maximum of 10.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1.0f},  {0, 1, false, -3, 0},
        {0, 10, true, 3.4f, 3},      {0, 10, true, 3.6f, 4},     {0, 10, true, 12, 10},
        {-5, 5, false, -7, -5},      {0, 1, false, NAN, 0},     // NaN is refused: the value stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        // The cases share one slider, so the value goes back to 0, which lies inside each range
        // used here, before the limits move.
        slider->setValueWithoutNotify(0);
        slider->setMinValue(c.min);
        slider->setMaxValue(c.max);
        slider->setWholeNumbers(c.whole);
        // The quiet start at the minimum fixes what counts as a change: a case that expects the
        // minimum must stay silent, and another must announce itself once.
        slider->setValueWithoutNotify(c.min);
        // Changing the limits may itself send events, so the list is emptied just before the one
        // call under test.
        sink->received.clear();
        slider->setValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expect);
        if (c.expect != c.min) {
            ASSERT_EQ(sink->received.size(), 1u);
            EXPECT_FLOAT_EQ(sink->received[0], c.expect);
        } else {
            EXPECT_TRUE(sink->received.empty());   // unchanged: no event
        }
    }
    // A narrower range pulls the value in and says so.
    slider->setWholeNumbers(false);
    slider->setMinValue(0);
    slider->setMaxValue(1);
    slider->setValue(0.8f);
    sink->received.clear();
    // 0.8 no longer fits in 0..0.5, so moving the limit alone changes the value to 0.5 and sends
    // one event.
    slider->setMaxValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(sink->received, std::vector<float>{0.5f});
}

// While the object is inactive the new value is stored but not sent. Activating it does not send
// the missed 0.7 later either: the list holds only the 0.2 set afterwards.
TEST_F(SliderTest, ASliderThatIsNotRunningChangesQuietly) {
    slider->gameObject().setActive(false);
    slider->setValue(0.7f);
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
    EXPECT_TRUE(sink->received.empty());
    slider->gameObject().setActive(true);
    slider->setValue(0.2f);
    EXPECT_EQ(sink->received, std::vector<float>{0.2f});
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
    slider->setValue(0.25f);
    // A quarter of 400 pixels is 100, so the fill runs from 440 to 540, and the handle is centred
    // on its moving edge. No frame is stepped here, so setValue has to place both rectangles
    // itself.
    expectRect(slider->fillRect->rectInCanvas(), {440, 340}, {540, 380});
    expectNear(slider->handleRect->rectInCanvas().center(), {540, 360});
    // Direction is a plain field, and the setValue that follows lays the parts out for it. From
    // the right, 0.75 covers 300 pixels, from 840 back to 540, so the handle ends at the same x as
    // before.
    slider->direction = SliderDirection::RightToLeft;
    slider->setValue(0.75f);
    expectRect(slider->fillRect->rectInCanvas(), {540, 340}, {840, 380});
    expectNear(slider->handleRect->rectInCanvas().center(), {540, 360});
}

TEST_F(SliderTest, PressingAndDraggingSetTheValue) {
    slider->setValue(0.5f);   // handle at x 640
    es().pointerDown(0, {540, 360});   // on the track, left of the handle: jumps there
    // The track starts at 440 and is 400 wide, so x 540 gives (540 - 440) / 400 = 0.25.
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    es().pointerMove(0, {542, 362});   // drags at once, no threshold
    // Two pixels are enough to count: (542 - 440) / 400 = 0.255. The y movement plays no part in a
    // horizontal slider.
    EXPECT_NEAR(slider->value(), 0.255f, 1e-4f);
    es().pointerMove(0, {2000, 300});   // far past the end
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    es().pointerUp(0, {2000, 300});
    ASSERT_GE(sink->received.size(), 3u);
    EXPECT_FLOAT_EQ(sink->received.back(), 1.0f);

    // Taking the handle off-centre keeps it under the finger instead of jumping.
    slider->setValue(0.5f);
    // 650 is on the handle, 10 pixels right of its centre, and that offset is kept for the whole
    // drag. Moving to 750 puts the centre at 740, and (740 - 440) / 400 = 0.75.
    es().pointerDown(0, {650, 360});
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    es().pointerMove(0, {750, 360});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    es().pointerUp(0, {750, 360});

    // Whole numbers snap while dragging; a locked slider ignores the finger.
    slider->setMaxValue(4);
    slider->setWholeNumbers(true);
    slider->setValue(0);
    // x is 680, clear of the handle, which is centred on 440 at value 0. That is 0.6 of the track,
    // or 2.4 on a range of 0 to 4, which rounds to 2.
    es().pointerDown(0, {440 + 400 * 0.6f, 360});
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    // Letting go far from the slider must not move it: the final check still expects 2.
    es().pointerUp(0, {0, 0});
    slider->setInteractable(false);
    // On an unlocked slider x 830 would mean 3.9, rounded to 4, so a value that remains 2 shows
    // the press was ignored.
    es().pointerDown(0, {830, 360});
    es().pointerMove(0, {835, 360});
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
}

TEST_F(SliderTest, ValuesAreReflectedLikeGameFields) {
    const auto* cls = Reflection::classOf(*slider);
    ASSERT_NE(cls, nullptr);
    // The field functions take a void pointer, which carries no type. Casting to Object first
    // fixes which base address they receive; a direct conversion from Slider could give a
    // different one.
    void* self = static_cast<Object*>(slider);
    std::string err;
    ASSERT_TRUE(setFieldPath(*cls, self, "maxValue", Value(10), err)) << err;
    // 12.5 comes back as 10, so writing the field by name obeys the same limits as setValue. The
    // maximum has to be raised first, or the value would be held at 1.
    ASSERT_TRUE(setFieldPath(*cls, self, "value", Value(12.5), err)) << err;
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    Value v;
    ASSERT_TRUE(getFieldPath(*cls, self, "normalizedValue", v, err)) << err;
    EXPECT_DOUBLE_EQ(v.asFloat(), 1.0);
    // Enum fields are written by the name of the enumerator.
    ASSERT_TRUE(setFieldPath(*cls, self, "direction", Value("TopToBottom"), err)) << err;
    EXPECT_EQ(slider->direction, SliderDirection::TopToBottom);
    ASSERT_TRUE(setFieldPath(*cls, self, "interactable", Value(false), err)) << err;
    EXPECT_FALSE(slider->interactable());
}

TEST_F(UiTest, FillAmountIsClamped) {
    Canvas* canvas = makeCanvas();
    Image* bar = imageAt("Health", canvas, {640, 360}, {200, 20});
    for (auto [in, out] : std::initializer_list<std::pair<float, float>>{{0.3f, 0.3f}, {1.7f, 1}, {-0.2f, 0}, {NAN, 0}}) {
        bar->setFillAmount(in);
        EXPECT_FLOAT_EQ(bar->fillAmount(), out) << in;
    }
    const auto* cls = Reflection::classOf(*bar);
    ASSERT_NE(cls, nullptr);
    std::string err;
    // An integer is accepted for a float field, and writing by name clamps 3 to 1 just as the
    // setter does.
    ASSERT_TRUE(setFieldPath(*cls, static_cast<Object*>(bar), "fillAmount", Value(3), err)) << err;
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
}

// Asks fillShows about single points in a unit square whose origin is the lower left corner, with
// y upwards. Each pair of cases puts one point inside the filled part and one outside, so a
// mirrored origin or a reversed direction fails at least one of them.
TEST_F(UiTest, FillMethodsShowTheRightPart) {
    Canvas* canvas = makeCanvas();
    Image* img = imageAt("Gauge", canvas, {640, 360}, {100, 100});
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 uv;
        bool shown;
        const char* what;
    };
    // For the radial rows, turn the point into an angle. From the top clockwise, (0.8, 0.8) is at
    // 45 of 360 degrees, inside a quarter fill, while (0.2, 0.8) is at 315. Radial90 turns about
    // the lower left corner from the left edge: (0.2, 0.8) is at about 14 of 90 degrees, inside
    // half, and (0.8, 0.2) at about 76. Radial180 turns about the middle of the bottom edge: (0.1,
    // 0.3) is at about 37 of 180 degrees and (0.9, 0.3) at about 143.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, true, 0.3f, {0.2f, 0.5f}, true, "left fill covers the left"},
        {FillMethod::Horizontal, 0, true, 0.3f, {0.4f, 0.5f}, false, "left fill stops at 30%"},
        {FillMethod::Horizontal, 1, true, 0.3f, {0.8f, 0.5f}, true, "right fill covers the right"},
        {FillMethod::Horizontal, 1, true, 0.3f, {0.6f, 0.5f}, false, "right fill stops at 70%"},
        {FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.4f}, true, "bottom fill"},
        {FillMethod::Vertical, 1, true, 0.5f, {0.5f, 0.4f}, false, "top fill"},
        {FillMethod::Horizontal, 0, true, 0.0f, {0.0f, 0.5f}, false, "empty shows nothing"},
        {FillMethod::Radial360, 2, true, 0.25f, {0.8f, 0.8f}, true, "from the top, clockwise: upper right first"},
        {FillMethod::Radial360, 2, true, 0.25f, {0.2f, 0.8f}, false, "upper left comes last"},
        {FillMethod::Radial360, 2, false, 0.25f, {0.2f, 0.8f}, true, "counter-clockwise: upper left first"},
        {FillMethod::Radial360, 0, true, 0.5f, {0.2f, 0.5f}, true, "from the bottom, clockwise: left half"},
        {FillMethod::Radial360, 0, true, 0.5f, {0.8f, 0.5f}, false, "right half not yet"},
        {FillMethod::Radial360, 0, true, 1.0f, {0.8f, 0.5f}, true, "full"},
        {FillMethod::Radial90, 0, true, 0.5f, {0.2f, 0.8f}, true, "corner fill starts on the left edge"},
        {FillMethod::Radial90, 0, true, 0.5f, {0.8f, 0.2f}, false, "and reaches the bottom edge last"},
        {FillMethod::Radial180, 0, true, 0.5f, {0.1f, 0.3f}, true, "half-disc from the bottom starts on the left"},
        {FillMethod::Radial180, 0, true, 0.5f, {0.9f, 0.3f}, false, "right side not yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->setFillAmount(c.amount);
        EXPECT_EQ(img->fillShows(c.uv), c.shown);
    }
    img->type = ImageType::Simple;   // fill settings mean nothing to other types
    img->setFillAmount(0);
    EXPECT_TRUE(img->fillShows({0.5f, 0.5f}));
}

TEST_F(UiTest, PreserveAspectLetterboxesTheSprite) {
    Canvas* canvas = makeCanvas();
    Image* img = imageAt("Portrait", canvas, {640, 360}, {200, 100});
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {{0, 0}, {64, 64}};
    img->sprite = sprite;
    // drawRect is measured from the pivot, here the centre, so a 200×100 image runs from -100 to
    // 100 and from -50 to 50.
    expectRect(img->drawRect(), {-100, -50}, {100, 50});
    img->preserveAspect = true;
    // The smaller of 200/64 and 100/64 sets the scale, so the square sprite is drawn 100×100 in
    // the middle with empty space at the sides.
    expectRect(img->drawRect(), {-50, -50}, {50, 50});
    // The image holds the same sprite object, so this edit shows at the next drawRect. The scale
    // is now 200/400, giving 200×50 with empty space above and below.
    sprite->rect = {{0, 0}, {400, 100}};   // wider than the rectangle
    expectRect(img->drawRect(), {-100, -25}, {100, 25});
    img->sprite = nullptr;   // nothing to keep the shape of
    expectRect(img->drawRect(), {-100, -50}, {100, 50});
}

TEST_F(UiTest, RegisteringTwiceIsHarmlessAndWidgetsAreMadeByName) {
    // UiTest::SetUp has already registered the types, so this is the second time.
    registerUiTypes();
    for (const char* name : {"RectTransform", "Canvas", "CanvasGroup", "RectMask", "Image", "Text", "Button", "Slider",
                             "ScrollRect"}) {
        SCOPED_TRACE(name);
        const ClassInfo* cls = Reflection::find(name);
        ASSERT_NE(cls, nullptr);
        EXPECT_NE(cls->create, nullptr);
    }
    EXPECT_EQ(Reflection::find("Graphic")->create, nullptr);   // a base, not a widget
    auto* go = GameObject::create("Label");
    // Adding by name returns a base pointer, so the cast also proves that the name produced a real
    // Text.
    auto* t = dynamic_cast<Text*>(go->addComponent("Text"));
    ASSERT_NE(t, nullptr);
    std::string err;
    const ClassInfo& cls = *Reflection::find("Text");
    ASSERT_TRUE(setFieldPath(cls, static_cast<Object*>(t), "alignment", Value("LowerRight"), err)) << err;
    ASSERT_TRUE(setFieldPath(cls, static_cast<Object*>(t), "text", Value("1500$"), err)) << err;
    ASSERT_TRUE(setFieldPath(cls, static_cast<Object*>(t), "raycastTarget", Value(false), err)) << err;
    EXPECT_EQ(t->text, "1500$");
    EXPECT_FALSE(t->raycastTarget);
    // LowerRight is the point (1, 0): x runs to the right and y up from the bottom edge.
    expectNear(t->alignmentPoint(), {1, 0});
}

} // namespace
