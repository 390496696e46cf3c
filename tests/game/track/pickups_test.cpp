// Coins, the magnet, breakable props and the hazards the vehicle's trigger handler runs.
#include <glm/geometric.hpp>

#include "engine/anim/animator.hpp"
#include "engine/ui/text.hpp"
#include "game/track/prope_generation_script.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;
using game::AutoDestroyScript;
using game::CoinsMagnet;
using game::PropeGenerationScript;

class Pickups : public TrackTest {
protected:
    // A coin as the generator makes it: a holder and the tagged coin under it.
    static GameObject* coin(const Vec3& at) {
        GameObject* holder = GameObject::create("Coin");
        holder->transform().setPosition(at);
        GameObject* c = GameObject::create("coin", &holder->transform());
        c->transform().setPosition(at);
        c->setTag("coin");
        auto* sc = c->addComponent<SphereCollider>();
        sc->setIsTrigger(true);
        sc->setRadius(0.9f);
        c->addComponent<CoinsMagnet>();
        return c;
    }
};

TEST_F(Pickups, ACoinCountsInEveryModeButIsShownOnlyInRampAndFreeModeAndStaysOnlyInFreeMode) {
    struct Case {
        int mode;
        bool shown, staysPut;
    } cases[] = {{0, true, false}, {6, true, true}, {2, false, false}, {4, false, false}};
    GameObject* car = vehicle();
    auto* label = GameObject::create("CoinsCountText")->addComponent<Text>();
    ms->CoinsCountText = label;
    auto* popup = GameObject::create("coinText")->addComponent<Animator>();
    popup->setEnabled(false);
    ms->coinText = popup;
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        DataStorage::Current_Mode(c.mode);
        dc->CoinsCount = 0;
        label->text = "-";
        popup->setEnabled(false);
        GameObject* taken = coin(Vec3(0, 1, 20));
        GameObject* holder = &taken->transform().parent()->gameObject();
        dc->Enter(taken);
        EXPECT_EQ(dc->CoinsCount, 1);
        EXPECT_EQ(label->text, c.shown ? "1" : "-");
        EXPECT_TRUE(popup->enabled()) << "the pop-up replays";
        seconds(0.3f);
        if (c.staysPut) {
            EXPECT_EQ(holder->transform().parent(), nullptr);
            EXPECT_EQ(taken->transform().localScale(), Vec3(1));
        } else {
            EXPECT_EQ(holder->transform().parent(), &car->transform()) << "the coin travels with the vehicle";
            EXPECT_LT(glm::length(taken->transform().localScale()), 1e-3f) << "shrunk to nothing in 0.25 s";
        }
        EXPECT_EQ(taken->getComponent<SphereCollider>()->enabled(), c.staysPut) << "a coin that rides along is taken once";
    }
    // The count starts again each time the vehicle is enabled.
    car->setActive(false);
    car->setActive(true);
    EXPECT_EQ(dc->CoinsCount, 0);
}

// Driving through a row of coins counts each once: a taken coin rides on with the vehicle while it
// shrinks, and must not be taken again when the next coin comes (nor replay the sound).
TEST_F(Pickups, DrivingThroughARowOfCoinsCountsEachOnce) {
    for (int mode : {0, 2, 4}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        DataStorage::Current_Mode(mode);
        const float x = 50.0f * float(mode);   // each run on its own lane
        GameObject* car = vehicle(Vec3(x, 1, 0));
        auto* rb = car->getComponent<Rigidbody>();
        for (int i = 0; i < 6; ++i) coin(Vec3(x, 1, 10.0f + 6.0f * float(i)));
        frames(1);
        rb->setVelocity(Vec3(0, 0, 20));
        seconds(2.5f);   // 50 m: past the last coin at 40 m
        EXPECT_GT(car->transform().position().z, 45.0f);
        EXPECT_EQ(dc->CoinsCount, 6);
        car->setActive(false);
    }
}

TEST_F(Pickups, TheMagnetPullsCoinsNearerThanTwentyUnitsUntilTheLevelIsComplete) {
    vehicle();
    GameObject* puller = GameObject::create("MagnetPuller");
    dc->MagnetPuller = &puller->transform();
    GameObject* magnet = triggerBox("Magnet", "Magnet", Vec3(0, 0, 5));
    CoinsMagnet* nearCoin = coin(Vec3(19.9f, 0, 0))->getComponent<CoinsMagnet>();
    CoinsMagnet* farCoin = coin(Vec3(20, 0, 0))->getComponent<CoinsMagnet>();
    frames(2);
    EXPECT_FALSE(nearCoin->Moving) << "no magnet yet";

    dc->Enter(magnet);
    EXPECT_FALSE(magnet->activeSelf());
    EXPECT_TRUE(ms->MagnetActive);
    frames(1);
    EXPECT_TRUE(nearCoin->Moving);
    EXPECT_FALSE(farCoin->Moving);
    seconds(0.3f);
    EXPECT_FALSE(nearCoin->gameObject().activeSelf()) << "hidden once within 1 unit";
    EXPECT_TRUE(farCoin->gameObject().activeSelf());

    DataStorage::level_complete = true;
    CoinsMagnet* late = coin(Vec3(5, 0, 0))->getComponent<CoinsMagnet>();
    frames(3);
    EXPECT_FALSE(late->Moving) << "after completion the magnet moves nothing";
    DataStorage::level_complete = false;
    DataStorage::PvP_level_complete = true;
    frames(3);
    EXPECT_FALSE(late->Moving) << "nor after a race is over";
}

TEST_F(Pickups, ASecondPropWithinATenthOfASecondIsIgnoredAndTheBrokenOneIsCleanedUp) {
    vehicle();
    GameObject* first = crate("woodBox", Vec3(-2, 0, 30));
    GameObject* second = crate("woodBox", Vec3(2, 0, 30));
    Ref<GameObject> firstRef(first);
    dc->Enter(first);
    dc->Enter(second);
    EXPECT_EQ(first->transform().childCount(), 2) << "a crate named \"woodBox\" breaks a frame later";
    frames(2);
    EXPECT_TRUE(ms->isBoxDestroy);
    ASSERT_EQ(first->transform().childCount(), 1) << "the whole crate (child 1) is gone";
    EXPECT_TRUE(first->getComponent<AutoDestroyScript>()->enabled());
    EXPECT_EQ(first->getComponent<BoxCollider>(), nullptr);
    for (Transform* plank : first->transform().child(0)->children())
        EXPECT_NE(plank->gameObject().getComponent<Rigidbody>(), nullptr) << "every plank flies";
    EXPECT_EQ(second->transform().childCount(), 2) << "hit in the same tenth of a second: untouched";
    EXPECT_FALSE(second->getComponent<AutoDestroyScript>()->enabled());

    seconds(0.15f);
    EXPECT_FALSE(ms->isBoxDestroy);
    dc->Enter(second);
    frames(2);
    EXPECT_EQ(second->transform().childCount(), 1) << "later it breaks";
    seconds(3.0f);
    EXPECT_FALSE(firstRef) << "removed timeToDestroy after it broke";
}

TEST_F(Pickups, APropOwedInTheAirIsPlacedAtTheNextTouchDown) {
    GameObject* car = vehicle();
    GameObject* tmpl = crate("Prop", Vec3(0, -100, 0));
    tmpl->setActive(false);
    ms->woodenPrope = {tmpl};
    GameObject* gateObj = triggerBox("PropGate", "Untagged", Vec3(0, -50, 0));
    auto* gate = gateObj->addComponent<PropeGenerationScript>();
    GameObject* ramp = triggerBox("Ramp", "Untagged", Vec3(0, -1, 0));
    auto countProps = [&] {
        int n = 0;
        for (GameObject* g : GameObject::allObjects()) n += g != tmpl && g->name().starts_with("Prop") && g->name() != "PropGate" && g->activeInHierarchy();
        return n;
    };
    ASSERT_EQ(PropeGenerationScript::instance.get(), gate);
    gate->canPropeGenerate = false;   // airborne
    dc->Enter(crate("woodBox"));
    frames(2);
    EXPECT_TRUE(gate->propeFlag) << "a prop is owed";
    EXPECT_EQ(countProps(), 0) << "nothing appears in the air";

    // A touch-down with nothing under the spot ahead (the car lands just before a gap): the prop
    // stays owed rather than hang in the air.
    const Vec3 spot = car->transform().find("boxPosition")->position();
    seconds(0.15f);
    gate->onTriggerEnter(*ramp->getComponent<Collider>());
    EXPECT_TRUE(gate->propeFlag) << "still owed";
    EXPECT_EQ(countProps(), 0);
    gate->onTriggerExit(*ramp->getComponent<Collider>());

    // The road ahead, its top level with the vehicle's base.
    GameObject* road = GameObject::create("Road");
    road->transform().setPosition(spot - Vec3(0, 0.9f, 0));
    road->addComponent<BoxCollider>()->setSize(Vec3(12, 1, 60));
    seconds(0.15f);
    gate->onTriggerEnter(*ramp->getComponent<Collider>());
    EXPECT_FALSE(gate->propeFlag);
    ASSERT_EQ(countProps(), 1) << "placed at the touch-down";
    for (GameObject* g : GameObject::allObjects()) {
        if (g != tmpl && g->name().starts_with("Prop") && g->name() != "PropGate") {
            // Under where the spot is now (the car has settled a little meanwhile), on the road's top.
            const Vec3 now = car->transform().find("boxPosition")->position();
            const Vec3 onRoad(now.x, spot.y - 0.4f + 0.5f, now.z);
            EXPECT_LT(glm::length(g->transform().position() - onRoad), 1e-3f) << "standing on the road under boxPosition";
        }
    }

    // Leaving a prop-gate volume also owes one, and closes that volume.
    GameObject* owe = triggerBox("Owe", "generateBoxCollider");
    gate->canPropeGenerate = false;
    dc->Exit(owe);
    EXPECT_TRUE(gate->propeFlag);
    EXPECT_FALSE(owe->getComponent<BoxCollider>()->enabled());
}

TEST_F(Pickups, AnEndingPointOrBlastLimitFreezesOnlyTheZPositionOnce) {
    for (const char* tag : {"endingPoint", "blastLimit"}) {
        SCOPED_TRACE(tag);
        GameObject* car = vehicle();
        auto* rb = car->getComponent<Rigidbody>();
        rb->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX);
        GameObject* limit = triggerBox("Limit", tag);
        dc->Enter(limit);
        EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionZ);
        EXPECT_FALSE(limit->getComponent<BoxCollider>()->enabled()) << "fires once";
    }
}

TEST_F(Pickups, HazardsThrowTheirPieces) {
    GameObject* car = vehicle();
    auto* rb = car->getComponent<Rigidbody>();
    // Drums: the vehicle's spin is damped hard, every drum falls free with a push forward.
    GameObject* drums = triggerBox("Drums", "drums", Vec3(0, 0, 40));
    for (int i = 0; i < 3; ++i) {
        GameObject* d = GameObject::create("Drum", &drums->transform());
        d->addComponent<BoxCollider>();
        d->addComponent<Rigidbody>()->setIsKinematic(true);
    }
    dc->Enter(drums);
    EXPECT_FLOAT_EQ(rb->angularDrag(), 20.0f);
    for (Transform* d : drums->transform().children()) EXPECT_FALSE(d->gameObject().getComponent<Rigidbody>()->isKinematic());

    // Fan ring: the vehicle's constraints go, the fan and its blades fall.
    rb->setConstraints(RigidbodyConstraints::FreezeRotation);
    GameObject* fanRoot = GameObject::create("FanRoot");
    GameObject* fan = GameObject::create("Fan", &fanRoot->transform());
    fan->addComponent<Rigidbody>()->setIsKinematic(true);
    GameObject* blade = GameObject::create("Blade", &fan->transform());
    blade->addComponent<Rigidbody>()->setIsKinematic(true);
    GameObject* ring = triggerBox("Ring", "outerRing");
    ring->transform().setParent(&fanRoot->transform());
    dc->Enter(ring);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(fan->getComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(blade->getComponent<Rigidbody>()->isKinematic());

    // A ball thrower's trigger is switched off (the thrower runs by itself).
    GameObject* balls = triggerBox("Balls", "generateBalls");
    dc->Enter(balls);
    EXPECT_FALSE(balls->getComponent<BoxCollider>()->enabled());
}

// Through the physics world: a vehicle of two colliders (chassis and a trigger bumper) that drives
// through a coin takes it once.
TEST_F(Pickups, ACoinDrivenThroughIsTakenOnceThoughTheVehicleHasTwoColliders) {
    DataStorage::Current_Mode(0);
    GameObject* car = vehicle(Vec3(0, 1, 0));
    GameObject* bumper = GameObject::create("sphereCollider", &car->transform());
    bumper->transform().setLocalPosition(Vec3(0, 0, 2));
    auto* sc = bumper->addComponent<SphereCollider>();
    sc->setIsTrigger(true);
    sc->setRadius(1.0f);
    coin(Vec3(0, 1, 6));
    car->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 10));
    seconds(1.5f);
    EXPECT_GT(car->transform().position().z, 10.0f);
    EXPECT_EQ(dc->CoinsCount, 1);
}

} // namespace
