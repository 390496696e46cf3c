/*
 * Runs every test in a fresh engine and offers helpers to lay ground, spawn a car and advance time
 * in steps of 0.02 s. SetUp creates the engine, then registers the vehicle types and the fakes;
 * TearDown destroys the engine, so pointers to its objects must not be used afterwards. Fake
 * fields start at -1, so a test can tell a value of 0 that was written from one that was not.
 */
#pragma once
// A flat test ground, a default car and stand-ins for the components the kit writes into
// (gauge image, engine sound, render camera) through reflection.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/behaviour.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/dashboard.hpp"
#include "engine/vehicle/register.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"

namespace vehtest {

using engine::GameObject;
using engine::Vec3;

struct FakeGauge : engine::Behaviour {
    float fillAmount = -1;
    static void reflect(engine::TypeInfo<FakeGauge>& t) { t.field("fillAmount", &FakeGauge::fillAmount); }
};
struct FakeAudio : engine::Behaviour {
    float pitch = -1, volume = -1;
    static void reflect(engine::TypeInfo<FakeAudio>& t) {
        t.field("pitch", &FakeAudio::pitch).field("volume", &FakeAudio::volume);
    }
};
struct FakeCamera : engine::Behaviour {
    float fieldOfView = -1;
    static void reflect(engine::TypeInfo<FakeCamera>& t) { t.field("fieldOfView", &FakeCamera::fieldOfView); }
};

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>();
        engine::registerVehicleTypes();
        engine::Reflection::registerClass<FakeGauge, engine::Behaviour>("FakeGauge");
        engine::Reflection::registerClass<FakeAudio, engine::Behaviour>("FakeAudio");
        engine::Reflection::registerClass<FakeCamera, engine::Behaviour>("FakeCamera");
    }
    void TearDown() override { eng.reset(); }

    void steps(int n) {
        for (int i = 0; i < n; ++i) eng->step(0.02f);
    }
    // Rounds to the nearest step, so a quotient slightly under a whole number doesn't lose one: 1
    // s gives 50 steps.
    void seconds(float s) { steps(int(s / 0.02f + 0.5f)); }

    GameObject* ground() {
        GameObject* g = GameObject::create("Ground");
        // The box is 1 high and centred at -0.5, which puts its top surface at y = 0.
        g->transform().setPosition(Vec3(0, -0.5f, 0));
        g->addComponent<engine::BoxCollider>()->setSize(Vec3(2000, 1, 2000));
        return g;
    }
    // The default car, settled on its wheels facing +Z.
    engine::VehicleController* car(const Vec3& pos = Vec3(0, 1, 0), const char* name = "Car", bool settle = true) {
        GameObject* g = GameObject::create(name);
        g->transform().setPosition(pos);
        auto* v = g->addComponent<engine::VehicleController>();
        // Call ground() before this, or the car spends the second falling. Pass settle as false to
        // watch the drop itself.
        if (settle) seconds(1);
        return v;
    }
    static engine::Rigidbody* body(engine::VehicleController* v) { return v->rigidbody(); }
    // 1 when level, 0 on its side, -1 on its roof.
    static float uprightness(engine::VehicleController* v) { return v->transform().up().y; }

    std::unique_ptr<engine::Engine> eng;
};

} // namespace vehtest
