// The validator's drive with the track behaviours running, on small courses: jumps throw the
// vehicle along their parabola, a fall puts it back at the last checkpoint (and loses the run before
// the first), and the finish trigger must see it within the level's driving time.
#include "content_test_support.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/io/resources.hpp"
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
    CheckResult drive(const std::string& text) {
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
        checkDrive(*tmpl, e, driveBudget(info.time), r);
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
    struct Case {
        const char* checkpoint;
        int respawns;
        const char* error;
    } cases[] = {{"checkpoint", kMaxRespawns + 1, "fall 4"}, {"straight 1", 0, "before any checkpoint"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkpoint);
        char text[512];
        std::snprintf(text, sizeof text, course, c.checkpoint);
        const CheckResult r = drive(text);
        EXPECT_FALSE(r.reached);
        EXPECT_EQ(r.respawns, c.respawns);
        EXPECT_TRUE(mentions(r, c.error)) << (r.errors.empty() ? "" : r.errors.back());
        EXPECT_TRUE(mentions(r, "needs")) << "the slow take-off is named";
    }
}

} // namespace
