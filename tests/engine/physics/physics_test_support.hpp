/*
 * Gives each physics test a fresh engine with the physics types registered, and destroys it
 * afterwards, so pointers returned by the helpers are valid only within one test. A test fills the
 * world with the ground, box and trigger helpers, adds the contact recorder to objects that should
 * listen, advances time in fixed steps and then reads the counters and the log. A derived fixture
 * that overrides SetUp must call the base version before creating objects.
 */
#pragma once
// Small scenes for physics tests: a ground, boxes, and a behaviour that writes down every contact
// message it receives.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/register.hpp"
#include "engine/physics/rigidbody.hpp"

namespace phystest {

using engine::GameObject;
using engine::Vec3;

// Counts contact messages by kind; `log` keeps "enter:Other" style lines in order.
class ContactLog : public engine::Behaviour {
public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    // Stay messages are only counted, so the log holds crossings and can be compared as a whole.
    std::vector<std::string> log;
    std::vector<std::string>* sink = nullptr;   // outlives the component, for objects that get destroyed
    engine::Collision lastCollision;

    void note(std::string line) {
        // The sink takes its copy first, because the next line moves the string away.
        if (sink) sink->push_back(line);
        log.push_back(std::move(line));
    }

    void onTriggerEnter(engine::Collider& o) override {
        ++triggerEnter;
        note("enter:" + o.gameObject().name());
    }
    void onTriggerStay(engine::Collider&) override { ++triggerStay; }
    void onTriggerExit(engine::Collider& o) override {
        ++triggerExit;
        note("exit:" + o.gameObject().name());
    }
    void onCollisionEnter(const engine::Collision& c) override {
        ++collisionEnter;
        lastCollision = c;
        note("hit:" + c.gameObject->name());
    }
    void onCollisionStay(const engine::Collision&) override { ++collisionStay; }
    void onCollisionExit(const engine::Collision& c) override {
        ++collisionExit;
        note("left:" + c.gameObject->name());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>();
        engine::registerPhysicsTypes();
    }
    void TearDown() override { eng.reset(); }

    // Fixed steps of 0.02 s, one per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) eng->step(0.02f);
    }
    // Adding 0.5 rounds to the nearest step; a quotient of 99.99 would otherwise be cut to 99.
    void seconds(float s) { steps(int(s / 0.02f + 0.5f)); }

    GameObject* ground(float y = 0) {
        GameObject* g = GameObject::create("Ground");
        // y is the height of the top surface, so the centre of the 1 m thick slab goes half a
        // metre lower.
        g->transform().setPosition(Vec3(0, y - 0.5f, 0));
        g->addComponent<engine::BoxCollider>()->setSize(Vec3(400, 1, 400));
        return g;
    }
    GameObject* box(const std::string& name, const Vec3& pos, float mass = 1, const Vec3& size = Vec3(1)) {
        GameObject* g = GameObject::create(name);
        g->transform().setPosition(pos);
        g->addComponent<engine::BoxCollider>()->setSize(size);
        g->addComponent<engine::Rigidbody>()->setMass(mass);
        return g;
    }
    GameObject* triggerBox(const std::string& name, const Vec3& pos, const Vec3& size) {
        GameObject* g = GameObject::create(name);
        g->transform().setPosition(pos);
        auto* c = g->addComponent<engine::BoxCollider>();
        c->setSize(size);
        c->setIsTrigger(true);
        return g;
    }
    static engine::Rigidbody* body(GameObject* g) { return g->getComponent<engine::Rigidbody>(); }

    std::unique_ptr<engine::Engine> eng;
};

} // namespace phystest
