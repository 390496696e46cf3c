// The level builder on small courses, and the structure checks on what it builds: each fault the
// checks look for is put into a built level by hand and must be reported.
#include <cmath>

#include "content_test_support.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/moving_ramp.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "tools/levelgen/check.hpp"
#include "tools/levelgen/world_looks.hpp"
#include "engine/render/world_look.hpp"

using namespace levelgen;
using namespace engine;
using contenttest::errorOf;

namespace {

// Turns short level texts into object trees and tests three things: the tree itself, the figures
// the build leaves in `info`, and the errors the structure checks give. The usual path is build,
// then `expect` to turn `info` into an expectation, then `structureErrors` to compare it with the
// tree. Tests that look for faults damage the tree between the build and the comparison. The later
// tests leave the checks aside and measure the geometry of slabs and rails directly.
class Builder : public contenttest::ContentTest {
protected:
    // Everything comes from `info`, whichever level is passed, so call this after building the
    // level to be checked and before building another.
    LevelExpectation expect(const GameObject*, bool race = false) const {
        LevelExpectation e;
        e.number = info.number;
        e.mode = info.mode;
        e.raceTrack = race;
        e.startUnderFirstChild = info.startUnderFirstChild;
        for (const JumpInfo& j : info.jumps) {
            e.jumps.push_back({j.takeoff, j.yaw, j.speedKmh, j.final});   // as the manifest lists them
            // One final jump anywhere in the list is enough; a later ordinary jump does not clear
            // the flag.
            e.endsOnJump |= j.final;
        }
        return e;
    }
    // Each call starts with a fresh result, so the faults of one level do not show up in the list
    // of the next.
    static std::vector<std::string> structureErrors(const GameObject& level, const LevelExpectation& e) {
        CheckResult r;
        checkStructure(level, e, r);
        return r.errors;
    }
    // Searches direct children only and returns the first with that name, inactive ones included,
    // or null. In a nested call the inner object must exist, because `g` is dereferenced at once.
    static GameObject* child(GameObject* g, const char* name) {
        for (Transform* t : g->transform().children())
            if (t->gameObject().name() == name) return &t->gameObject();
        return nullptr;
    }
};

// Several tests lean on this exact course: its gap is the only jump, and the fault test picks fall
// zones and waypoints by index. Check those tests when changing it.
const char* kJungle = R"(
mode 2 look jungle
level 21 time=90 reward=100
  start
  straight 40
  curve left 40 90
  ramp up 40 6
  gap 14 0
  plank 20 4
  finish
end
)";

TEST_F(Builder, StartPositionWhereEachModeLooks) {
    GameObject* jungle = build(kJungle);
    EXPECT_NE(child(jungle, "StartPosition"), nullptr);
    EXPECT_EQ(child(child(jungle, "Course"), "StartPosition"), nullptr);
    EXPECT_EQ(child(jungle, "DisplayCars"), nullptr);

    GameObject* ramp = build("mode 0 look city\nlevel 4 time=90 reward=1\n start\n straight 30\n finish\nend\n");
    // A mode 0 start is expected under the level's first child, so it is not enough that Course
    // exists; it has to be child 0.
    ASSERT_EQ(ramp->transform().child(0)->gameObject().name(), "Course");
    EXPECT_NE(child(child(ramp, "Course"), "StartPosition"), nullptr);
    EXPECT_EQ(child(ramp, "StartPosition"), nullptr);
    EXPECT_NE(child(ramp, "DisplayCars"), nullptr);

    BuildOptions race;
    race.raceTrack = true;
    GameObject* track = build(kJungle, race);
    GameObject* a = child(track, "StartPosition");
    GameObject* b = child(track, "AiStartPosition");
    // Stops here if either start is missing, since the distance below dereferences both.
    ASSERT_TRUE(a && b);
    const float apart = glm::length(a->transform().position() - b->transform().position());
    EXPECT_GT(apart, 4.0f) << "two cars side by side";
    EXPECT_LT(apart, 8.0f);
    EXPECT_TRUE(structureErrors(*track, expect(track, true)).empty());
}

TEST_F(Builder, BuiltLevelsPassTheStructureChecks) {
    for (const char* text : {kJungle, R"(
mode 3 look stunt
level 33 time=90 reward=1
  start
  straight 40
  loop 12
  spiral right 40 1.25 20
  loop 10 level5_1
  collapse 40
  mixramps 3
  rampmover 2
  showtracks
  finaljump 20 2
end
)"}) {
        GameObject* level = build(text);
        const auto errors = structureErrors(*level, expect(level));
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // Neither level has been destroyed, so the last root is the stunt level, which was built
    // second. Another text added after it would send the lookups below to the wrong level.
    GameObject* stunt = staging.rootObjects().back();
    EXPECT_NE(child(stunt, "SpiralCameraPosition"), nullptr);
    EXPECT_NE(child(stunt, "SpiralCameraPosition1"), nullptr);
    EXPECT_NE(child(stunt, "Ramp_Cuts_patch"), nullptr);
    GameObject* ramps = child(child(child(stunt, "Course"), "Track"), "Ramps");
    for (const char* n : {"showTrack 2", "showTrack 3", "showTrack 4"}) {
        ASSERT_NE(child(ramps, n), nullptr) << n;
        EXPECT_FALSE(child(ramps, n)->activeSelf()) << n << " appears only when its trigger shows it";
    }
}

// The pieces that carry the vehicle line up with the course: the platform's slide ends where the
// road goes on, the logo's letters are where DamageControl looks for them, and the balloon's flight
// ends with the basket on the finish deck, inside the finish.
TEST_F(Builder, CarryingPiecesLineUpWithTheCourse) {
    GameObject* level = build(R"(
mode 3 look stunt
level 36 time=90 reward=1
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
    const auto errors = structureErrors(*level, expect(level));
    EXPECT_TRUE(errors.empty()) << errors.front();
    GameObject* ramps = child(child(child(level, "Course"), "Track"), "Ramps");
    GameObject* plat = child(ramps, "MovingPlatform 0");
    ASSERT_NE(plat, nullptr);
    auto* mover = plat->getComponent<game::movingRamp>();
    ASSERT_TRUE(mover && mover->anim);
    const AnimClip& slide = mover->anim->states.at(0).clip;
    // The platform's position is its centre: the deck begins at 64 m, and half of its 50 m is 25
    // m, which gives 89 m.
    const float home = plat->transform().position().z;
    // Start 24 m + 40 m of road, a 50 m deck: it ends at 114 m, the road goes on 14 m later.
    EXPECT_NEAR(home, 89.0f, 0.01f);
    // The z at the end of the clip, less the resting z, must equal the gap: the front edge travels
    // from 114 m to 128 m.
    EXPECT_NEAR(slide.tracks.at(0).z.evaluate(slide.duration()) - home, 14.0f, 0.01f) << "the deck closes the gap";
    // 160 km/h is about 44.4 m/s, rounded up here to 45, so the slide has to be over within 50 /
    // 45 = 1.11 s.
    EXPECT_LT(slide.duration(), 50.0f / 45.0f) << "before a car at 160 km/h runs off its front";

    GameObject* logo = nullptr;
    // Returning true ends the walk at the first match. If it went on, the next object without the
    // tag would set `logo` back to null.
    level->visit([&](GameObject& g) { return (logo = g.compareTag("destroyLogo") ? &g : nullptr) != nullptr; });
    ASSERT_NE(logo, nullptr);
    Transform* holder = logo->transform().parent();
    // The letters are reached by fixed child indices, so the count is checked before child(5) is
    // taken.
    ASSERT_GT(holder->childCount(), 5);
    Transform* letters = holder->child(5)->childCount() ? holder->child(5)->child(0) : nullptr;
    ASSERT_NE(letters, nullptr);
    // Each filled cell of a letter is one block: the four letters fill 40 of their 4 x 15 = 60
    // cells.
    EXPECT_EQ(letters->childCount(), 10 + 10 + 12 + 8) << "R, A, M and P in blocks of a 3 x 5 font";
    for (Transform* b : letters->children()) {
        auto* rb = b->gameObject().getComponent<Rigidbody>();
        ASSERT_TRUE(rb) << "each block falls on its own";
        EXPECT_TRUE(rb->isKinematic()) << "until the vehicle has passed";
    }
    // Comparing z alone is enough because this course has no turn and runs along z from start to
    // finish.
    EXPECT_GT(logo->transform().position().z, holder->position().z) << "the trigger lies past the arch";

    GameObject* basket = nullptr;
    level->visit([&](GameObject& g) { return (basket = g.compareTag("balloonBasket") ? &g : nullptr) != nullptr; });
    ASSERT_NE(basket, nullptr);
    Transform* balloon = basket->transform().parent();
    // Read before the balloon is moved: the basket is its child and goes with it, so the
    // difference between the two readings is the flight.
    const Vec3 before = basket->transform().position();
    balloon->setLocalPosition(game::DamageControl::balloonDestination());
    const Vec3 after = basket->transform().position();
    EXPECT_NEAR(after.y - before.y, 40.0f, 0.01f);
    EXPECT_NEAR(after.z - before.z, 200.0f, 0.01f) << "the flight leads along the course";
    GameObject* fin = child(level, "Finish");
    ASSERT_NE(fin, nullptr);
    const Vec3 rel = after - fin->transform().position();
    // The finish is treated as a box in world axes around its object's position, which suits a
    // course that never turns. Along z the basket may lie up to 2 m outside it.
    const Vec3 half = fin->getComponent<BoxCollider>()->size() * 0.5f;
    EXPECT_TRUE(std::fabs(rel.x) < half.x && std::fabs(rel.y) < half.y && std::fabs(rel.z) < half.z + 2.0f)
        << "the basket ends in the finish";
}

TEST_F(Builder, ChecksFindEachFault) {
    // A fall zone removed: the road above it is uncovered.
    GameObject* level = build(kJungle);
    // Taken from the build's figures, so the damage done to the tree below does not alter what the
    // checks expect.
    const LevelExpectation e = expect(level);
    GameObject* zones = child(level, "FallZones");
    destroyImmediate(&zones->transform().child(0)->gameObject());
    auto errors = structureErrors(*level, e);
    ASSERT_FALSE(errors.empty());
    // Only the first error is examined, so this also requires that no other check reports
    // something before the fall zone one.
    EXPECT_NE(errors[0].find("no fall zone below"), std::string::npos) << errors[0];

    // A fall zone lifted onto the road.
    level = build(kJungle);
    GameObject* z = &child(level, "FallZones")->transform().child(2)->gameObject();
    // The lift has to bring this zone up to the height of the road. The index and the 6.5 m belong
    // to this course and need another look if its heights or the depth of the zones change.
    z->transform().setPosition(z->transform().position() + Vec3(0, 6.5f, 0));
    errors = structureErrors(*level, expect(level));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("lies on the road"), std::string::npos) << errors[0];

    // A second start; the route cut short of the finish; a waypoint off the road.
    level = build(kJungle);
    // The level already has a StartPosition directly below it; this one sits under Course, so the
    // check has to count through the whole tree.
    GameObject* extra = GameObject::create("StartPosition", &child(level, "Course")->transform());
    (void)extra;
    GameObject* wps = child(level, "Waypoints");
    const int n = wps->transform().childCount();
    // Goes from the end down so that the remaining indices stay valid. With 10 waypoints it
    // removes 9 to 6 and keeps 0 to 5, so waypoint 1 is still there to be moved.
    for (int i = n - 1; i > n / 2; --i) destroyImmediate(&wps->transform().child(i)->gameObject());
    wps->transform().child(1)->setPosition(Vec3(500, 0, 500));
    errors = structureErrors(*level, expect(level));
    // The three faults are in one level, and joining the messages lets them come in whatever order
    // the checks run.
    std::string all;
    for (const auto& m : errors) all += m + "\n";
    EXPECT_NE(all.find("exactly one StartPosition"), std::string::npos) << all;
    EXPECT_NE(all.find("does not pass through the finish"), std::string::npos) << all;
    EXPECT_NE(all.find("is not over the road"), std::string::npos) << all;
}

TEST_F(Builder, JumpSpeedIsTheSlowestThatReachesThePad) {
    build(kJungle);
    ASSERT_EQ(info.jumps.size(), 1u);
    const JumpInfo& j = info.jumps[0];
    // Fly a point from the lip at the kicker's angle (14°) and see where it comes down.
    auto landsAt = [&](float kmh) {
        // `h` is how far the pad lies below the lip, positive when the landing is lower.
        const float v = kmh / 3.6f, a = 14.0f * kDeg2Rad, h = j.takeoff.y - j.landing.y;
        const float vx = v * std::cos(a), vy = v * std::sin(a);
        // The later root of the fall equation, without drag. At 72 km/h, or 20 m/s, and no drop,
        // vx is 19.4 and vy 4.84 m/s, so the flight takes 0.99 s and covers about 19.1 m.
        const float t = (vy + std::sqrt(vy * vy + 2 * 9.81f * h)) / 9.81f;
        return vx * t;
    };
    // Height is left out because `landsAt` returns a horizontal distance as well.
    const float gap = glm::length(Vec3(j.landing.x - j.takeoff.x, 0, j.landing.z - j.takeoff.z));
    EXPECT_GE(landsAt(j.speedKmh), gap + 5.9f) << "lands on the pad";
    // On level ground the reach goes with the square of the speed, so 85 % of the speed gives
    // about 72 % of the distance: a 20 m flight shrinks to about 14.5 m.
    EXPECT_LT(landsAt(j.speedKmh * 0.85f), gap + 6.0f) << "a clearly slower take-off falls short";
    EXPECT_FALSE(j.final);
}

TEST_F(Builder, ContentErrorsNameTheStep) {
    const struct { const char* body; int line; const char* says; } cases[] = {
        {" straight 30\n start\n finish\n", 3, "before \"start\""},
        {" start\n ramp down 60 30\n finish\n", 4, "goes down to"},
        {" start\n ramp sideways 30 2\n finish\n", 4, "ramp goes up or down"},
        {" start\n curve left 5 90\n finish\n", 4, "radius must be"},
        {" start\n straight 30\n", 2, "has no finish"},
        {" start\n finish\n finish\n", 5, "after the finish"},
        {" start\n straight 30\n finish\n coins 3\n", 6, "after the finish"},
        {" start\n hover 3\n finish\n", 4, "unknown step \"hover\""},
        {" start\n plank 20 1\n finish\n", 4, "2.4 m wide"},
        {" start\n gap 10 90\n finish\n", 4, "drop must be"},
        {" start\n straight\n finish\n", 4, "missing argument 1"},
        {" start\n straight far\n finish\n", 4, "must be a number"},
        {" start\n logo SK8\n finish\n", 4, "cannot spell \"8\""},
        {" start\n straight 30\n finish\n balloon\n", 6, "balloon after the finish"},
        {" start\n platform 50 60\n finish\n", 4, "gap must be"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("mode 2 look jungle\nlevel 22 time=9 reward=1\n") + c.body + "end\n";
        const std::string e = errorOf([&] { build(text); });
        EXPECT_NE(e.find("test.lvl:" + std::to_string(c.line) + ": "), std::string::npos) << c.body << " -> " << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << c.body << " -> " << e;
    }
    // Here the fault is in the header, before any step, and only the wording is checked.
    EXPECT_NE(errorOf([&] { build("mode 2 look swamp\nlevel 22 time=9 reward=1\n start\n finish\nend\n"); }).find("no look \"swamp\""),
              std::string::npos);
}

TEST_F(Builder, ItemsCarryTheirTagsAndRouteMarkers) {
    GameObject* level = build(R"(
mode 0 look city
level 5 time=90 reward=1
  start
  coins 4
  woodbox 2
  straight 40
  genbox
  checkpoint
  gap 14 0
  plank 20 4
  finaljump 20 2
end
)");
    int coins = 0, boxes = 0, gates = 0, takeoffs = 0, narrow = 0;
    level->visit([&](GameObject& g) {
        // A comparison adds 0 or 1, so one walk over the tree makes all five counts.
        coins += g.compareTag("coin");
        boxes += g.compareTag("woodBox");
        gates += g.compareTag("generateBoxCollider");
        // Matched by prefix, so names that go on after these words count too.
        takeoffs += g.name().starts_with("TakeOff");
        narrow += g.name().starts_with("Narrow");
        return false;
    });
    EXPECT_EQ(coins, 4);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(gates, 1);
    EXPECT_EQ(takeoffs, 2) << "the jump and the final jump";
    // Only a lower bound, so the test does not fix how closely the markers are spaced.
    EXPECT_GE(narrow, 3);
    GameObject* crate = nullptr;
    level->visit([&](GameObject& g) { return (crate = g.compareTag("woodBox") ? &g : nullptr) != nullptr; });
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->transform().childCount(), 2) << "child 0 holds the planks that fly, child 1 the whole crate";
    EXPECT_GE(crate->transform().child(0)->childCount(), 2);
    // Jumps are listed in course order: the gap is entry 0 and the final jump entry 1.
    ASSERT_EQ(info.jumps.size(), 2u);
    EXPECT_TRUE(info.jumps[1].final);
    EXPECT_NE(child(level, "Ramp_Cuts_patch"), nullptr);
    auto* patch = child(level, "Ramp_Cuts_patch")->getComponent<BoxCollider>();
    ASSERT_NE(patch, nullptr);
    EXPECT_FALSE(patch->enabled()) << "the final jump closes it";
    EXPECT_GT(info.length, 200.0f);
}

} // namespace

// Each look of the level language gives its levels the world's look: the jungle and the floating
// sci-fi world their own skies, the ramp levels the sky the game picks for the world; a ground far
// off only where the world has one.
TEST_F(Builder, EachLookDressesItsLevelsWithTheWorldsLook) {
    struct Case {
        const char* look;
        int mode;
        bool ownSky, ground;
    };
    for (const Case c : {Case{"city", 0, false, true}, Case{"dragon", 1, false, true}, Case{"jungle", 2, true, true},
                         Case{"stunt", 3, true, true}, Case{"scifi", 4, true, false}}) {
        // The numbers come out as 4, 14, 24, 34 and 44, each in its mode's own block of ten, like
        // the other levels in these tests.
        const std::string text = "mode " + std::to_string(c.mode) + " look " + c.look + "\nlevel " +
                                 std::to_string(c.mode * 10 + 4) + " time=90 reward=1\n start\n straight 30\n finish\nend\n";
        GameObject* level = build(text.c_str());
        GameObject* scenery = child(level, "Scenery");
        ASSERT_NE(scenery, nullptr) << c.look;
        auto* look = scenery->getComponent<WorldLook>();
        ASSERT_NE(look, nullptr) << c.look;
        EXPECT_EQ(look->ownSky, c.ownSky) << c.look;
        EXPECT_EQ(look->ground, c.ground) << c.look;
        EXPECT_GT(look->fogDensity, 0.0f) << c.look;
        EXPECT_LT(look->fogDensity, 0.006f) << c.look << ": the haze would hide the next jump";
    }
    GameObject* holder = GameObject::create("Holder");
    EXPECT_THROW(addWorldLook(*holder, "moon"), std::invalid_argument);
    // Running through the list keeps it in step with addWorldLook: a name that is listed but not
    // handled would throw here.
    for (const std::string& name : worldLookNames()) EXPECT_NO_THROW(addWorldLook(*holder, name)) << name;
}

namespace {

// The top face of a road slab: its centre line's two ends.
std::pair<Vec3, Vec3> topEnds(const GameObject& g) {
    const Transform& t = g.transform();
    const Vec3 f = t.forward(), up = t.up();
    // Takes the local scale as the slab's full size, which holds for a unit box under unscaled
    // parents. A slab 1 m thick and 10 m long at the origin gives ends at (0, 0.5, -5) and (0,
    // 0.5, 5).
    const Vec3 top = t.position() + up * (t.localScale().y * 0.5f);
    return {top - f * (t.localScale().z * 0.5f), top + f * (t.localScale().z * 0.5f)};
}

// Road slabs that run straight on meet end to end (overlapping, their coplanar tops would fight in the
// depth buffer); where the road turns or tilts they still overlap to close the joint.
TEST_F(Builder, StraightJointsMeetEndToEndAndBendsOverlap) {
    GameObject* level = build(R"(
mode 2 look jungle
level 21 time=90 reward=100
  start
  straight 120
  curve left 40 60
  ramp up 40 6
  finish
end
)");
    ASSERT_NE(level, nullptr);
    std::vector<GameObject*> slabs;
    level->visit([&](GameObject& g) {
        const std::string& n = g.name();
        // The space after each prefix matters: "Ramp " leaves out the group "Ramps" and the object
        // "Ramp_Cuts_patch". Slabs are gathered in tree order, and the loop below relies on that
        // being their order along the road.
        if (n.rfind("Road ", 0) == 0 || n.rfind("Curve ", 0) == 0 || n.rfind("Ramp ", 0) == 0 || n.rfind("Start ", 0) == 0)
            slabs.push_back(&g);
        return false;
    });
    ASSERT_GT(slabs.size(), 6u);
    int straightJoints = 0, bentJoints = 0;
    for (size_t i = 1; i < slabs.size(); ++i) {
        const auto [a0, b0] = topEnds(*slabs[i - 1]);
        const auto [a1, b1] = topEnds(*slabs[i]);
        // Both axes are compared because a slab that only rolls keeps its forward direction and
        // changes just its up. The limit allows about a quarter of a degree.
        const bool straightOn = glm::dot(slabs[i - 1]->transform().forward(), slabs[i]->transform().forward()) > 0.99999f &&
                                glm::dot(slabs[i - 1]->transform().up(), slabs[i]->transform().up()) > 0.99999f;
        // Measured along the new slab: positive when the previous slab reaches past its start,
        // negative when there is a gap. If one ends at 64 m and the next starts at 63.8 m, the
        // result is 0.2.
        const float overlap = glm::dot(b0 - a1, slabs[i]->transform().forward());
        SCOPED_TRACE(slabs[i - 1]->name() + " -> " + slabs[i]->name());
        if (straightOn) {
            ++straightJoints;
            EXPECT_NEAR(overlap, 0.0f, 1e-3f) << "end to end";
        } else {
            ++bentJoints;
            EXPECT_GT(overlap, 0.1f) << "overlapping";
        }
    }
    // Makes sure both kinds of joint occurred; with none of a kind, its expectations in the loop
    // would never have run.
    EXPECT_GT(straightJoints, 1);
    EXPECT_GT(bentJoints, 1);
}

} // namespace

namespace {

// Both edges of a course that bends and banks carry a rail along every piece, and along each edge
// the rails run on without a gap or an overlap at the joints (on the mitre), level with the road.
TEST_F(Builder, RailsLineBothEdgesOfBendsAndBanksWithoutGaps) {
    GameObject* level = build(R"(
mode 2 look jungle
level 21 time=90 reward=100
  start
  straight 40
  curve left 40 90
  bank right 50 90
  finish
end
)");
    ASSERT_NE(level, nullptr);
    std::vector<GameObject*> rails;
    level->visit([&](GameObject& g) {
        if (g.name() == "Rail") rails.push_back(&g);
        return false;
    });
    ASSERT_GT(rails.size(), 20u);
    ASSERT_EQ(rails.size() % 2, 0u) << "two per piece";
    float worstGap = 0;
    size_t where = 0;
    // Each piece adds its two rails one after the other, so the rail of the same edge on the
    // previous piece is two entries back, and the first pair has nothing to compare with.
    for (size_t i = 2; i < rails.size(); ++i) {
        // The same edge of the previous piece.
        const auto [a0, b0] = topEnds(*rails[i - 2]);
        const auto [a1, b1] = topEnds(*rails[i]);
        const Vec3 mid0 = (b0 + a0) * 0.5f, mid1 = (a1 + b1) * 0.5f;
        if (glm::length(mid1 - mid0) > 40) continue;   // the start pad's rails to the first road's are far apart
        // A full distance in space, so a step sideways or in height counts just as a gap or an
        // overlap along the road does.
        if (glm::length(b0 - a1) > worstGap) {
            worstGap = glm::length(b0 - a1);
            where = i;
        }
    }
    // Set after the loop so that a failure names the rail at the worst joint, not the last one
    // visited.
    SCOPED_TRACE("rail " + std::to_string(where) + " of " + std::to_string(rails.size()));
    EXPECT_LT(worstGap, 0.05f) << "each rail starts where the last on its edge ended";
}

} // namespace
