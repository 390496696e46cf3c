// The validator's drive with the track behaviours running, on small courses: jumps throw the
// vehicle along their parabola, a fall puts it back at the last checkpoint (and loses the run before
// the first), and the finish trigger must see it within the level's driving time.
#include "content_test_support.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/io/resources.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "tools/levelgen/check.hpp"

using namespace levelgen;
using namespace engine;

namespace {

class Drive : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        synth::registerSynthClips();               // the vehicle's engine sound
        Resources::setRoot(SKYRAMP_CONTENT_OUT);   // "Vehicles/0"
    }
    CheckResult drive(const std::string& text, const DriveSpec& how = {}) {
        GameObject* tmpl = build(text);
        LevelExpectation e;
        e.number = info.number;
        e.mode = info.mode;
        for (const JumpInfo& j : info.jumps) {
            e.jumps.push_back({j.takeoff, j.yaw, j.speedKmh, j.final});
            e.endsOnJump |= j.final;
        }
        CheckResult r;
        checkStructure(*tmpl, e, r);
        EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
        checkDrive(*tmpl, e, driveBudget(info.time), r, how);
        // The next drive starts in an empty world, as the validator's levels do.
        std::vector<Ref<GameObject>> roots;
        for (GameObject* g : GameObject::allObjects())
            if (!g->transform().parent() && g->scene() != &staging) roots.emplace_back(g);
        for (const Ref<GameObject>& g : roots)
            if (g) destroyImmediate(g.get());
        return r;
    }
    static bool mentions(const CheckResult& r, const std::string& what) {
        for (const std::string& m : r.errors)
            if (m.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Drive, AJumpThrowsTheVehicleAndTheFinishMustComeWithinTheTime) {
    const char* course = R"(
mode 2 look jungle
level 21 time=%d reward=1
  start
  straight 40
  gap 12 0
  straight 20
  finish
end
)";
    struct Case {
        int time;
        bool reached;
    } cases[] = {{60, true}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        char text[512];
        std::snprintf(text, sizeof text, course, c.time);
        const CheckResult r = drive(text);
        EXPECT_EQ(r.reached, c.reached);
        EXPECT_EQ(r.ok(), c.reached) << (r.errors.empty() ? "" : r.errors.front());
        if (c.reached) {
            ASSERT_EQ(r.jumps.size(), 1u);
            EXPECT_TRUE(r.jumps[0].flew) << "the ramp's parabola carried it over the gap";
            EXPECT_GE(r.jumps[0].gotKmh, r.jumps[0].needKmh);
            EXPECT_LE(r.aiSeconds, driveBudget(c.time));
        } else {
            EXPECT_TRUE(mentions(r, "did not reach the finish trigger in 4 s")) << "the wait for the controls comes off the level's time";
        }
    }
}

TEST_F(Drive, AFallRespawnsAtTheLastCheckpointAndBeforeTheFirstLosesTheRun) {
    // A gap no car at the bot's pace clears.
    const char* course = R"(
mode 2 look jungle
level 21 time=200 reward=1
  start
  straight 30
  %s
  straight 30
  gap 80 0
  finish
end
)";
    DriveSpec person;
    person.driver = Driver::Keyboard;
    person.maxRespawns = kPlayerRespawns;
    struct Case {
        const char* checkpoint;
        const DriveSpec how;
        int respawns;
        const char* error;
    } cases[] = {
        {"checkpoint", {}, kMaxRespawns + 1, "fall 4"},
        {"straight 1", {}, 0, "before any checkpoint"},
        // A person's run: the first fall is free, the second loses it; before any checkpoint the
        // game puts the car back at the start.
        {"checkpoint", person, kPlayerRespawns + 1, "the keyboard bot fell"},
        {"straight 1", person, kPlayerRespawns + 1, "fall 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checkpoint) + (c.how.driver == Driver::Keyboard ? ", keyboard" : ", AI"));
        char text[512];
        std::snprintf(text, sizeof text, course, c.checkpoint);
        const CheckResult r = drive(text, c.how);
        EXPECT_FALSE(r.reached);
        EXPECT_EQ(r.respawns, c.respawns);
        EXPECT_TRUE(mentions(r, c.error)) << (r.errors.empty() ? "" : r.errors.back());
        // The AI must take off fast enough; a person's slow take-off is only what led to the fall.
        EXPECT_EQ(mentions(r, "needs"), c.how.driver == Driver::Ai);
    }
}

// The pieces that carry the vehicle, driven: a deck takes it over a gap, a sign drops its letters
// behind it, a balloon lifts it onto the finish deck (standing still in the basket is not being
// stuck); the drive reports each as gone through.
TEST_F(Drive, APlatformALogoAndABalloonTakeTheVehicleToTheFinish) {
    const CheckResult r = drive(R"(
mode 3 look stunt
level 36 time=80 reward=1
  start
  straight 40
  platform 50 14
  straight 30
  checkpoint
  logo RAMP
  straight 40
  balloon
end
)");
    EXPECT_TRUE(r.reached && r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(r.respawns, 0);
    for (const char* piece : {"platforms 1/1", "balloons 1/1", "logos 1/1"})
        EXPECT_NE(r.setPieces.find(piece), std::string::npos) << r.setPieces;
}

TEST_F(Drive, TheKeyboardBotAndEveryValidationVehicleBeatAFairCourse) {
    const char* course = R"(
mode 2 look jungle
level 21 time=70 reward=1
  start
  straight 40
  curve right 45 70
  straight 30
  gap 12 0
  straight 20
  finish
end
)";
    std::string error;
    const std::vector<ValidationVehicle> vehicles = validationVehicles(error);
    ASSERT_EQ(error, "");
    std::vector<DriveSpec> drivers;
    for (const ValidationVehicle& v : vehicles) drivers.push_back({v.path(), Driver::Ai, kMaxRespawns, {}});
    drivers.push_back({"Vehicles/0", Driver::Keyboard, kPlayerRespawns, {}});
    for (const DriveSpec& how : drivers) {
        SCOPED_TRACE(how.vehicle + (how.driver == Driver::Keyboard ? ", keyboard" : ", AI"));
        const CheckResult r = drive(course, how);
        EXPECT_TRUE(r.reached && r.ok()) << (r.errors.empty() ? "" : r.errors.front());
        EXPECT_EQ(r.respawns, 0);
    }
}

TEST_F(Drive, TheValidationDrivesTheSlowestTheFastestAndTheHeaviestGarageVehicle) {
    std::string error;
    const std::vector<ValidationVehicle> picked = validationVehicles(error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0].role, "slowest");
    EXPECT_EQ(picked[1].role, "fastest");
    EXPECT_EQ(picked[2].role, "heaviest");
    // Read from the prefabs: the bus is both slowest and heaviest, so the heaviest role passes to
    // the road train (docs/content.md names the three).
    EXPECT_EQ(picked[0].number, 2);
    EXPECT_EQ(picked[1].number, 11);
    EXPECT_EQ(picked[2].number, 9);
    for (int n = 0; n < 12; ++n) {
        std::string why;
        auto* vc = Resources::load("Vehicles/" + std::to_string(n), why)->getComponent<VehicleController>();
        ASSERT_TRUE(vc);
        EXPECT_GE(vc->maxspeed, picked[0].topSpeed);
        EXPECT_LE(vc->maxspeed, picked[1].topSpeed);
        if (n != picked[0].number) {
            EXPECT_LE(vc->mass, picked[2].mass);
        }
    }
}

} // namespace
