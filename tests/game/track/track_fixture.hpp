#pragma once
// A small world for the track's behaviours: the services' test world with the engine modules the
// track uses, a gameplay controller that never runs (it sits on an inactive object, so nothing of the
// run starts, yet the track finds it), a vehicle tagged "Player" and helpers that build track items
// the way the level generator does.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/register.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/register.hpp"
#include "engine/vehicle/register.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/progress/data_storage.hpp"
#include "game/register_types.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/pickups.hpp"
#include "tests/game/services/services_fixture.hpp"

namespace tracktest {

using namespace engine;
using game::DataStorage;
using game::MainScript;

class TrackTest : public gsvctest::GameServicesTest {
protected:
    void SetUp() override {
        GameServicesTest::SetUp();
        registerAnimTypes();
        registerRenderTypes();
        registerAudioTypes();
        registerPhysicsTypes();
        registerVehicleTypes();
        game::registerGameTypes();
        DataStorage::resetRunFields();
        DataStorage::Current_Mode(2);
        DataStorage::current_level(20);
        DataStorage::current_vehicle(0);
        Time::setTimeScale(1);
        GameObject* holder = GameObject::create("Controller");
        holder->setActive(false);
        ms = holder->addComponent<MainScript>();
    }

    // The player's vehicle: a body with its chassis collider on an untagged child, as the
    // generated vehicles are, and the trigger handler on the tagged root.
    GameObject* vehicle(const Vec3& at = Vec3(0)) {
        GameObject* car = GameObject::create("Vehicle");
        car->setTag("Player");
        car->transform().setPosition(at);
        auto* rb = car->addComponent<Rigidbody>();
        rb->setUseGravity(false);
        GameObject* chassis = GameObject::create("Chassis", &car->transform());
        chassis->transform().setLocalPosition(Vec3(0));
        chassis->addComponent<BoxCollider>()->setSize(Vec3(1.8f, 0.9f, 4.2f));
        car->addComponent<VehicleController>();
        GameObject::create("boxPosition", &car->transform())->transform().setLocalPosition(Vec3(0, 0.4f, 16));
        dc = car->addComponent<game::DamageControl>();
        ms->Player = car;
        ms->AllPlayers = {car};
        return car;
    }
    static Collider& chassisOf(GameObject* car) { return *car->transform().find("Chassis")->gameObject().getComponent<Collider>(); }

    static GameObject* triggerBox(const std::string& name, const std::string& tag, const Vec3& at = Vec3(0)) {
        GameObject* g = GameObject::create(name);
        g->setTag(tag);
        g->transform().setPosition(at);
        auto* b = g->addComponent<BoxCollider>();
        b->setIsTrigger(true);
        return g;
    }

    // A breakable crate as the generator builds it: child 0 holds the planks, child 1 the whole.
    static GameObject* crate(const std::string& name = "woodBox", const Vec3& at = Vec3(0, 0, 30)) {
        GameObject* box = triggerBox(name, "woodBox", at);
        box->setActive(false);   // the clean-up stays off until the crate breaks, as in a level file
        box->addComponent<game::AutoDestroyScript>()->setEnabled(false);
        GameObject* planks = GameObject::create("Planks", &box->transform());
        planks->addComponent<BoxCollider>()->setIsTrigger(true);
        for (int i = 0; i < 3; ++i) GameObject::create("Plank", &planks->transform());
        GameObject::create("Whole", &box->transform());
        box->setActive(true);
        return box;
    }

    MainScript* ms = nullptr;
    game::DamageControl* dc = nullptr;
};

} // namespace tracktest
