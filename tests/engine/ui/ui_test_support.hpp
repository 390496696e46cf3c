/*
 * Gives UI tests an engine of their own and turns layout positions into canvases, images and
 * buttons on it. UiTest creates the engine and then registers the UI types, and the helpers use
 * that engine, so a subclass that overrides SetUp has to call UiTest::SetUp first. The widget
 * builders go through at(), which places the rectangle, and add their components afterwards.
 * Pointer input is handed straight to the event system by pointer id, while frames() steps the
 * engine for whatever needs a frame to pass.
 */
#pragma once
// A fresh engine per test and a few builders for canvases and widgets placed in reference-layout pixels.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/behaviour.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"

namespace uitest {

using namespace engine;

inline void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

inline void expectRect(const UiRect& r, Vec2 min, Vec2 max, float eps = 1e-3f) {
    expectNear(r.min, min, eps);
    expectNear(r.max, max, eps);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<Engine>();
        registerUiTypes();
    }
    void TearDown() override { eng.reset(); }

    EventSystem& es() { return Engine::current().service<EventSystem>(); }
    UiScreen& screen() { return Engine::current().service<UiScreen>(); }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) eng->step(dt);
    }

    Canvas* makeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        auto* go = GameObject::create(name);
        RectTransform::of(*go);
        auto* c = go->addComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // An object whose centre sits at `centre` (reference-layout pixels on a 1280×720 canvas): anchored
    // to the parent's top-left corner, pivot in the middle.
    GameObject* at(const char* name, Component* parent, Vec2 centre, Vec2 size) {
        auto* go = GameObject::create(name, &parent->transform());
        auto& rt = RectTransform::of(*go);
        // Both anchors share one point, so the parent's size adds nothing and sizeDelta is the
        // widget's full size in pixels.
        rt.anchorMin = rt.anchorMax = {0.0f, 1.0f};
        rt.pivot = {0.5f, 0.5f};
        rt.sizeDelta = size;
        // Layout y grows downwards and anchored y grows upwards, hence the sign: a centre of (640,
        // 360) is stored as (640, -360).
        rt.setAnchoredPosition({centre.x, -centre.y});
        return go;
    }
    GameObject* at(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
        return at(name, &parent->transform(), centre, size);
    }

    Image* imageAt(const char* name, Component* parent, Vec2 centre, Vec2 size) {
        return at(name, parent, centre, size)->addComponent<Image>();
    }
    Image* imageAt(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
        return imageAt(name, &parent->transform(), centre, size);
    }

    // A button with its own image.
    Button* buttonAt(const char* name, Component* parent, Vec2 centre, Vec2 size = {200, 100}) {
        auto* go = at(name, parent, centre, size);
        go->addComponent<Image>();
        return go->addComponent<Button>();
    }
    Button* buttonAt(const char* name, GameObject* parent, Vec2 centre, Vec2 size = {200, 100}) {
        return buttonAt(name, &parent->transform(), centre, size);
    }

    // Press and release at the same point with no frame stepped in between.
    void tap(Vec2 p, int id = 0) {
        es().pointerDown(id, p);
        es().pointerUp(id, p);
    }

    std::unique_ptr<Engine> eng;
};

// Counts what a button's three events fired.
struct ButtonLog {
    int down = 0, up = 0, clicks = 0;
    // The listeners capture this, so the log must stay at its address for as long as the button
    // can fire.
    void watch(Button* b) {
        b->onPointerDown.addListener([this] { ++down; });
        b->onPointerUp.addListener([this] { ++up; });
        b->onClick.addListener([this] { ++clicks; });
    }
};

} // namespace uitest
