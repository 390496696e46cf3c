// Trigger and collision messages: once per crossing, to both sides and to the body's object, with
// exits when a collider is disabled, its object hidden or destroyed mid-overlap.
#include "physics_test_support.hpp"

using namespace engine;
using namespace phystest;

namespace {

// The third kind puts the collider on a child while the Rigidbody and the log stay on the parent,
// so it checks that messages reach the body's object and not just the collider's own.
enum class Mover { DynamicBox, KinematicBox, BodyWithChildCollider };

class TriggerCrossing : public PhysicsTest, public ::testing::WithParamInterface<Mover> {};

TEST_P(TriggerCrossing, EnterAndExitOnceEachOnBothSides) {
    // The gate spans x from -1 to 1 and the mover's box is 0.5 wide, so the two overlap while the
    // mover's centre is between -1.25 and 1.25.
    GameObject* gate = triggerBox("Gate", Vec3(0, 1, 0), Vec3(2, 2, 2));
    auto* gateLog = gate->addComponent<ContactLog>();
    GameObject* mover = GameObject::create("Mover");
    mover->transform().setPosition(Vec3(-5, 1, 0));
    GameObject* shapeHolder = mover;
    if (GetParam() == Mover::BodyWithChildCollider) {
        shapeHolder = GameObject::create("Hull", &mover->transform());
        shapeHolder->setName("Mover");   // messages name the collider's object
    }
    shapeHolder->addComponent<BoxCollider>()->setSize(Vec3(0.5f));
    auto* rb = mover->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    auto* moverLog = mover->addComponent<ContactLog>();
    const bool kinematic = GetParam() == Mover::KinematicBox;
    if (kinematic) rb->setIsKinematic(true);
    else rb->setVelocity(Vec3(5, 0, 0));
    for (int i = 0; i < 100; ++i) {   // 10 m at 5 m/s
        // A kinematic body is carried by a new target before every step. 0.1 m per 0.02 s step
        // equals the 5 m/s of the dynamic movers, so the same limits fit all three kinds.
        if (kinematic) rb->movePosition(rb->position() + Vec3(0.1f, 0, 0));
        steps(1);
    }
    EXPECT_GT(mover->transform().position().x, 4.0f);
    // Comparing the whole log instead of counts also fails on a repeated, misnamed or out-of-order
    // message.
    EXPECT_EQ(gateLog->log, (std::vector<std::string>{"enter:Mover", "exit:Mover"}));
    EXPECT_EQ(moverLog->log, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
    // About 2.5 m of overlap at 0.1 m per step.
    EXPECT_GT(gateLog->triggerStay, 15);
    EXPECT_LT(gateLog->triggerStay, 35);
    EXPECT_EQ(gateLog->triggerStay, moverLog->triggerStay);
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerCrossing,
                         ::testing::Values(Mover::DynamicBox, Mover::KinematicBox, Mover::BodyWithChildCollider));

// A box resting inside a trigger, for the mid-overlap cases.
class InsideTrigger : public PhysicsTest {
protected:
    // The base SetUp comes first because it makes the engine and registers the physics types that
    // the objects below use. The crate, a 1 m cube without gravity, stays at the centre of the 4 m
    // gate. If the assertion fails, googletest skips the test body, so the cases can rely on
    // exactly one enter having been logged.
    void SetUp() override {
        PhysicsTest::SetUp();
        gate = triggerBox("Gate", Vec3(0, 1, 0), Vec3(4, 4, 4));
        gateLog = gate->addComponent<ContactLog>();
        crate = box("Crate", Vec3(0, 1, 0));
        body(crate)->setUseGravity(false);
        crateLog = crate->addComponent<ContactLog>();
        steps(5);
        ASSERT_EQ(gateLog->triggerEnter, 1);
    }
    // These pointers own nothing. Once a test destroys the gate or the crate, the matching object
    // and log pointers must not be used again.
    GameObject *gate = nullptr, *crate = nullptr;
    ContactLog *gateLog = nullptr, *crateLog = nullptr;
};

TEST_F(InsideTrigger, HidingTheMoverSendsOneExitToTheTrigger) {
    crate->setActive(false);
    // One exit is expected however long the object stays hidden; the extra steps give a repeated
    // message time to show up.
    steps(10);
    EXPECT_EQ(gateLog->log, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
    EXPECT_EQ(crateLog->triggerExit, 0) << "a hidden object hears nothing";
    crate->setActive(true);
    steps(5);
    EXPECT_EQ(gateLog->triggerEnter, 2) << "showing it again is a new crossing";
}

TEST_F(InsideTrigger, HidingTheTriggerSendsOneExitToTheMover) {
    gate->setActive(false);
    steps(10);
    EXPECT_EQ(crateLog->log, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
}

TEST_F(InsideTrigger, DisablingTheColliderSendsOneExitToBothSides) {
    // Only the collider goes away here. Both objects stay active, so unlike the hiding cases both
    // logs must receive the exit.
    gate->getComponent<BoxCollider>()->setEnabled(false);
    steps(10);
    EXPECT_EQ(gateLog->log, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
    EXPECT_EQ(crateLog->log, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
}

TEST_F(InsideTrigger, DestroyingTheMoverTellsOnlyTheSurvivor) {
    std::vector<std::string> crateHeard;
    // crateLog dies with the crate, so what it hears is copied into a local vector that can still
    // be read at the end. The sink is attached after SetUp, so the first enter is not in it and
    // any line would come from the destruction.
    crateLog->sink = &crateHeard;
    destroy(crate);
    eng->step(0.0f);   // destroys run at the end of the frame
    EXPECT_EQ(gateLog->log, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
    // Further steps must not report the same lost overlap a second time.
    steps(5);
    EXPECT_EQ(gateLog->triggerExit, 1);
    EXPECT_TRUE(crateHeard.empty());
}

TEST_F(InsideTrigger, DestroyingTheTriggerTellsTheMover) {
    destroy(gate);
    steps(3);
    EXPECT_EQ(crateLog->log, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
}

TEST_F(InsideTrigger, ATriggerThatDisablesItselfOnEntryExitsOnce) {
    // The checkpoint pattern: on entry the trigger turns its own collider off and hides itself.
    struct OneShot : Behaviour {
        // The handler ends the overlap in two ways while its own enter message is still being
        // delivered. Turning off the collider and hiding the object could each cause an exit, but
        // the crate must hear just one.
        void onTriggerEnter(Collider&) override {
            getComponent<BoxCollider>()->setEnabled(false);
            gameObject().setActive(false);
        }
    };
    // The checkpoint is created around a crate that is already there, so the enter comes from an
    // overlap at the start and not from movement.
    GameObject* cp = triggerBox("Checkpoint", Vec3(0, 1, 0), Vec3(2, 2, 2));
    cp->addComponent<OneShot>();
    steps(10);
    int enters = 0, exits = 0;
    // The crate's log also holds the enter from Gate made in SetUp, so only lines naming the
    // checkpoint are counted.
    for (auto& l : crateLog->log) {
        enters += l == "enter:Checkpoint";
        exits += l == "exit:Checkpoint";
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

// Neither object has a Rigidbody. The wall keeps its default position at the centre of the zone,
// so the two do overlap and the silence is not due to distance.
TEST_F(PhysicsTest, TwoStaticPiecesNeverReportToEachOther) {
    GameObject* t = triggerBox("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
    auto* log = t->addComponent<ContactLog>();
    GameObject* wall = GameObject::create("Wall");
    wall->addComponent<BoxCollider>();
    steps(10);
    EXPECT_TRUE(log->log.empty());
}

TEST_F(PhysicsTest, CollisionReportsTheOtherSideContactsAndImpactSpeed) {
    GameObject* g = ground();
    auto* groundLog = g->addComponent<ContactLog>();
    // The crate's bottom starts 5 m above the ground. With gravity near 9.8 it lands after about 1
    // s at roughly 9.9 m/s, which leaves about 1 s of the run for stay messages.
    GameObject* b = box("Crate", Vec3(0, 5.5f, 0));
    auto* crateLog = b->addComponent<ContactLog>();
    seconds(2);
    ASSERT_EQ(crateLog->collisionEnter, 1);
    EXPECT_EQ(groundLog->collisionEnter, 1);
    // The log stores a collision only on enter, so this still describes the first impact after a
    // second of resting contact.
    const Collision& c = crateLog->lastCollision;
    EXPECT_EQ(c.gameObject, g);
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f) << "normal points at the crate";
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_LT(c.relativeVelocity.y, -8.0f);   // fell about 5 m
    // Each side gets the relative velocity from its own point of view, so the ground sees the same
    // impact with the opposite sign.
    EXPECT_GT(groundLog->lastCollision.relativeVelocity.y, 8.0f);
    EXPECT_GT(crateLog->collisionStay, 10);
    // Moving the transform far up breaks the contact without a bounce, and three steps are too few
    // to fall back.
    b->transform().setPosition(Vec3(0, 20, 0));
    steps(3);
    EXPECT_EQ(crateLog->collisionExit, 1);
    EXPECT_EQ(groundLog->collisionExit, 1);
}

// ---- queries --------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastSkipsTriggersUnlessAskedAndHonoursLayers) {
    // No step runs before the first ray, so the query has to see objects created in the same
    // frame.
    GameObject* g = ground();
    triggerBox("Pad", Vec3(0, 1, 0), Vec3(4, 2, 4));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, hit, Physics::kDefaultRaycastLayers,
                                 TriggerQuery::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, hit, Physics::kDefaultRaycastLayers,
                                 TriggerQuery::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "Pad");
    // The pad is 2 m tall around y = 1, so its top is at y = 2, which is 8 m below the ray's
    // start.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    EXPECT_FALSE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 5, hit, Physics::kAllLayers, TriggerQuery::Ignore))
        << "out of reach";
    g->setLayer(8);
    // The mask is every layer except 8, where the ground now is, and the pad is ignored as a
    // trigger, so nothing is left to hit.
    EXPECT_FALSE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, hit, ~(1 << 8), TriggerQuery::Ignore));
    EXPECT_TRUE(Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, hit, 1 << 8, TriggerQuery::Ignore));
}

TEST_F(PhysicsTest, RaycastFindsThePartOfACompoundBody) {
    GameObject* car = box("Car", Vec3(0, 5, 0), 100, Vec3(2, 1, 4));
    body(car)->setUseGravity(false);
    GameObject* roof = GameObject::create("Roof", &car->transform());
    roof->transform().setLocalPosition(Vec3(0, 1, 0));
    roof->addComponent<BoxCollider>()->setSize(Vec3(1.5f, 1, 2));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 100, hit));
    // The car's top is at 5.5, while the roof's centre is at 5 + 1 = 6 and its top at 6.5. The hit
    // names the child's collider but the parent's body.
    EXPECT_EQ(hit.collider->gameObject().name(), "Roof");
    EXPECT_EQ(hit.rigidbody(), body(car));
    EXPECT_NEAR(hit.point.y, 6.5f, 1e-3f);
}

// The sphere reaches 3 m. B's centre is exactly that far away but its near face is at 2.5, so
// touching is enough; Far starts at 19.5.
TEST_F(PhysicsTest, OverlapSphereListsWhatItTouches) {
    ground();
    GameObject* a = box("A", Vec3(2, 0.5f, 0));
    GameObject* b = box("B", Vec3(0, 0.5f, 3));
    triggerBox("T", Vec3(-2, 0.5f, 0), Vec3(1));
    box("Far", Vec3(20, 0.5f, 0));
    b->setLayer(5);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject().name());
        return out;
    };
    // The comparison depends on order: the results must come in the order the objects were
    // created. T is in the list, so this call includes triggers when no query mode is given.
    EXPECT_EQ(names(Physics::overlapSphere(Vec3(0, 0.5f, 0), 3)),
              (std::vector<std::string>{"Ground", "A", "B", "T"}));
    // The mask removes B, which is on layer 5, and Ignore removes the trigger T.
    EXPECT_EQ(names(Physics::overlapSphere(Vec3(0, 0.5f, 0), 3, ~(1 << 5), TriggerQuery::Ignore)),
              (std::vector<std::string>{"Ground", "A"}));
    (void)a;
}

} // namespace
