// Moving and animated track pieces: ramps that step aside, flying pieces, carrying platforms, the
// cutscene spline ride, start lights, spinning scenery and the ball gun.
#include <glm/geometric.hpp>
#include <set>

#include "engine/anim/animator.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/track/animate_track.hpp"
#include "game/track/ball_throwing_script.hpp"
#include "game/track/moving_ramp.hpp"
#include "game/track/object_rotator.hpp"
#include "game/track/ramp_mover.hpp"
#include "game/track/rotation2.hpp"
#include "game/track/rotation3.hpp"
#include "game/track/signal_lights.hpp"
#include "game/track/spline_tweener.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;
using game::AnimateTrack;
using game::RampDirectives;
using game::RampMover;
using game::SingleTrack;
using game::SplineTweener;

using MovingPieces = TrackTest;

// ---- ramps that step aside ----

TEST_F(MovingPieces, ARampSlidesHomeInStepsThenTheTriggerWaitsOnIt) {
    // The trigger callbacks are called by hand with the vehicle's chassis collider, so the test
    // doesn't need the vehicle to drive into the box.
    GameObject* car = vehicle(Vec3(0, 0, -2));
    GameObject* trig = triggerBox("RampMover", "Untagged");
    auto* rm = trig->addComponent<RampMover>();
    rm->RampMoveDirect = RampDirectives::L;
    rm->RampMovementSpeed = 0.25f;
    rm->RampDistanceFromPosition = 8;
    for (float z : {20.0f, 45.0f}) {
        GameObject* r = GameObject::create("Ramp");
        r->transform().setPosition(Vec3(0, 0, z));
        rm->Ramps.push_back(r);
    }
    frames(1);
    rm->onTriggerEnter(chassisOf(car));
    EXPECT_TRUE(rm->moverampbool);
    // Steps of 0.01 s come one a frame: 0, 25, 50, 75 and 100 % of the way home.
    const Vec3 thrown(-8, 0, 20), home(0, 0, 20);
    // The first pass runs before any frame has gone by, so entering the trigger must already have
    // thrown the ramp to x = -8 and applied the 0 % step.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        // With a throw of 8 and a speed of 0.25, x goes -8, -6, -4, -2, 0. The speed field already
        // holds the fraction for the following step, so it reads 0.25 while the ramp still stands
        // at -8.
        const Vec3 want = thrown + (home - thrown) * (0.25f * float(step));
        EXPECT_LT(glm::length(rm->Ramps[0]->transform().position() - want), 1e-4f);
        EXPECT_EQ(rm->ramptomove, 0);
        // After the fifth step it reads 1.25: past 1.2, so the next step moves on.
        EXPECT_FLOAT_EQ(rm->speed, 0.25f * float(step + 1));
        frames(1);
    }
    // The fifth frame finds speed at 1.25 and ends the slide instead of moving the ramp: the index
    // advances, the sliding flag drops and speed returns to 0 for the next ramp.
    EXPECT_EQ(rm->ramptomove, 1);
    EXPECT_FALSE(rm->moverampbool);
    EXPECT_FLOAT_EQ(rm->speed, 0.0f);
    EXPECT_EQ(trig->transform().position(), home) << "the trigger waits on the ramp that came home";
    // Finishing one ramp must not throw the next; the second ramp stays put although ramptomove
    // now points at it.
    EXPECT_EQ(rm->Ramps[1]->transform().position(), Vec3(0, 0, 45));
}

TEST_F(MovingPieces, EachDirectionThrowsTheRampItsWay) {
    const Vec3 L(-1, 0, 0), R(1, 0, 0), U(0, 1, 0), D(0, -1, 0), F(0, 0, 1), B(0, 0, -1);
    using RD = RampDirectives;
    // One row per direction kind: the number of possible draws, then the expected unit direction
    // for each draw in order. The order matters, because the draw number picks the direction.
    struct Case {
        RD d;
        int choices;
        std::vector<Vec3> byDraw;   // direction for r = 0, 1, ...
    } cases[] = {{RD::L, 1, {L}},           {RD::R, 1, {R}},           {RD::F, 1, {F}},          {RD::B, 1, {B}},
                 {RD::U, 1, {U}},           {RD::D, 1, {D}},           {RD::LR, 2, {L, R}},      {RD::UD, 2, {U, D}},
                 {RD::FB, 2, {F, B}},       {RD::LDR, 3, {L, R, D}},   {RD::LFR, 3, {L, R, F}},  {RD::LBR, 3, {L, R, B}},
                 {RD::RR, 6, {L, R, D, F, B, U}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.d));
        EXPECT_EQ(RampMover::choices(c.d), c.choices);
        // The offset is the unit direction times the distance, so LDR with draw 2 and distance 7
        // must give (0, -7, 0).
        for (size_t r = 0; r < c.byDraw.size(); ++r) EXPECT_EQ(RampMover::offsetFor(c.d, int(r), 7), c.byDraw[r] * 7.0f) << r;
    }
    // LUR's third choice goes up by 20 whatever the distance.
    EXPECT_EQ(RampMover::choices(RD::LUR), 3);
    EXPECT_EQ(RampMover::offsetFor(RD::LUR, 0, 7), L * 7.0f);
    EXPECT_EQ(RampMover::offsetFor(RD::LUR, 1, 7), R * 7.0f);
    // Two different distances are tried because a single one could not show that the upward choice
    // ignores it.
    for (float dist : {7.0f, 55.0f}) EXPECT_EQ(RampMover::offsetFor(RD::LUR, 2, dist), Vec3(0, 20, 0));

    // The draw of a random kind is kept; a run of draws reaches each choice and nothing else.
    GameObject* ramp = GameObject::create("Ramp");
    auto* rm = GameObject::create("Mover")->addComponent<RampMover>();
    rm->RampMoveDirect = RD::LUR;
    rm->RampDistanceFromPosition = 3;
    rm->RampMovementSpeed = 2;   // home at the first step
    // With one ramp in the list, index 0 is the sole valid value of ramptomove, which is why the
    // loop below sets it back before each throw.
    rm->Ramps = {ramp};
    frames(1);
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        // A finished slide moves the index on to 1, past the end of this one-ramp list, so it has
        // to be rewound before DisplaceRamp uses it again.
        rm->ramptomove = 0;
        rm->DisplaceRamp();
        // Startpos is the ramp's home and endpos the place it was thrown to, so the difference is
        // the throw itself: (-3, 0, 0), (3, 0, 0) or (0, 20, 0) here.
        const Vec3 off = rm->endpos - rm->Startpos;
        EXPECT_EQ(off, RampMover::offsetFor(RD::LUR, rm->randomNo, 3)) << rm->randomNo;
        seen.insert(rm->randomNo);
        // Two frames let this slide end, so the next round starts with the ramp at home.
        frames(2);
    }
    // If the three draws are equally likely, the chance that 40 of them miss any one choice is
    // below one in a million, so the random draw doesn't make this check flaky in practice.
    // Comparing whole sets also catches a draw outside 0 to 2.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(MovingPieces, ARampMoverIgnoresTheVehicleWhileItsRampSlides) {
    GameObject* car = vehicle();
    auto* rm = triggerBox("RampMover", "Untagged")->addComponent<RampMover>();
    rm->RampDistanceFromPosition = 10;
    // At 0.05 a step the slide needs more than 20 frames, so the five frames below leave the ramp
    // about a quarter of the way home when the vehicle comes back.
    rm->RampMovementSpeed = 0.05f;
    GameObject* ramp = GameObject::create("Ramp");
    ramp->transform().setPosition(Vec3(0, 0, 20));
    // The second ramp keeps index 1 valid once the first ramp is home.
    rm->Ramps = {ramp, GameObject::create("Ramp 2")};
    frames(1);
    rm->onTriggerEnter(chassisOf(car));
    frames(5);
    rm->onTriggerExit(chassisOf(car));
    rm->onTriggerEnter(chassisOf(car));
    // Startpos was taken before the throw, so it must still be the home position and not some
    // point along the slide.
    EXPECT_EQ(rm->Startpos, Vec3(0, 0, 20)) << "no second displacement of the sliding ramp";
    EXPECT_EQ(rm->ramptomove, 0);
    seconds(1.0f);
    EXPECT_EQ(rm->ramptomove, 1);
    EXPECT_EQ(ramp->transform().position(), Vec3(0, 0, 20));
    // After the last ramp the trigger no longer reacts.
    rm->ramptomove = 2;
    // Index 2 is one past the end of the two ramps. The exit comes first so that the enter after
    // it counts as a new visit, which must then leave the list alone.
    rm->onTriggerExit(chassisOf(car));
    rm->onTriggerEnter(chassisOf(car));
    EXPECT_FALSE(rm->moverampbool);
}

// ---- flying pieces ----

class FlyingPieces : public TrackTest {
protected:
    // Pieces 10 m apart along Z; a "MixRamps" piece has three parts.
    AnimateTrack* track(int n, bool mix) {
        GameObject* holder = GameObject::create("AnimateTrack");
        // The holder stays inactive while the list is filled, because AnimateTrack sets up its
        // pieces as soon as it is activated; the tests read the results before running a frame.
        holder->setActive(false);
        auto* at = holder->addComponent<AnimateTrack>();
        at->animationSpeed = 30;
        // The threshold bounds the throw on X and on Y separately, so a piece can start up to 8 *
        // sqrt(2), about 11.3 m, from its place.
        at->positionThreshold = 8;
        for (int i = 0; i < n; ++i) {
            GameObject* p = GameObject::create("Piece " + std::to_string(i));
            p->transform().setPosition(Vec3(0, 0, 10.0f * float(i)));
            if (mix) {
                p->setTag("MixRamps");
                // The parts sit side by side at local x = -3, 0 and 3.
                for (int k = 0; k < 3; ++k) GameObject::create("Part", &p->transform())->transform().setLocalPosition(Vec3(float(k - 1) * 3, 0, 0));
            }
            at->tracksList.push_back(p);
        }
        holder->setActive(true);
        return at;
    }
    // Counts pieces by their own active flag, which is how the track marks a piece as brought in.
    static int shown(AnimateTrack* at) {
        int n = 0;
        for (auto& p : at->tracksList) n += p->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(FlyingPieces, TwoFlyInAtTheStartAndAStartWithAllShownDoesNothing) {
    AnimateTrack* at = track(4, false);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(at->_originalPosition[i], Vec3(0, 0, 10.0f * float(i)));
        EXPECT_NE(at->tracksList[i]->getComponent<SingleTrack>(), nullptr);
        const Vec3 off = at->tracksList[i]->transform().localPosition() - at->_originalPosition[i];
        EXPECT_LE(std::fabs(off.x), 8.0f);
        EXPECT_LE(std::fabs(off.y), 8.0f);
        EXPECT_EQ(off.z, 0.0f) << "thrown on X and Y only";
    }
    // Activation hides all the pieces and displaces them; the first frame then brings in two.
    EXPECT_EQ(shown(at), 0);
    frames(1);
    EXPECT_EQ(shown(at), 2);
    // The longest flight, 11.3 m at 30 m/s, takes about 0.38 s, so 0.6 s is enough for both pieces
    // to land exactly on their stored positions.
    seconds(0.6f);   // at most 11.3 m at 30 m/s
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(at->tracksList[i]->transform().localPosition(), at->_originalPosition[i]);
    // Each call brings in one more hidden piece, so two calls take the count from 2 to 4 and leave
    // none hidden.
    at->StartMovingTrack();
    at->StartMovingTrack();
    EXPECT_EQ(shown(at), 4);
    seconds(0.6f);
    const std::vector<Vec3> before = {at->tracksList[2]->transform().position(), at->tracksList[3]->transform().position()};
    // With no hidden piece left this call must change nothing. The pieces have already landed, so
    // any movement seen afterwards would come from the call.
    at->StartMovingTrack();
    frames(3);
    EXPECT_EQ(shown(at), 4);
    EXPECT_EQ(at->tracksList[3]->transform().position(), before[1]);
}

TEST_F(FlyingPieces, EachPartOfAMixPieceBringsInTheNextPieceOnce) {
    GameObject* car = vehicle(Vec3(0, 0, -50));
    // Seven pieces leave a spare for the last check: two appear at the start, the first piece's
    // three parts bring in three, and the opponent brings in the sixth. The seventh stays hidden,
    // so a wrong extra trigger would show in the count.
    AnimateTrack* at = track(7, true);
    frames(1);
    ASSERT_EQ(shown(at), 2);
    GameObject* first = at->tracksList[0].get();
    EXPECT_EQ(first->getComponent<SingleTrack>(), nullptr) << "the parts carry the triggers";
    auto* part = first->transform().child(0)->gameObject().getComponent<SingleTrack>();
    ASSERT_NE(part, nullptr);
    const auto* box = part->boxCollider.get();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    // A height of 50 centred on y = 10 spans local y from -15 to 35, so a vehicle well above or
    // below the road still meets the trigger.
    EXPECT_EQ(box->size().y, 50.0f);
    EXPECT_EQ(box->center().y, 10.0f);
    // A crate or ball rolling through first leaves the part for the vehicle.
    GameObject* crate = triggerBox("Crate", "woodBox");
    GameObject* ball = triggerBox("Ball", "balls");
    part->onTriggerEnter(*crate->getComponent<Collider>());
    part->onTriggerEnter(*ball->getComponent<Collider>());
    // triggerFlag marks a part as spent. If a crate or ball set it, the vehicle coming later would
    // bring in nothing.
    EXPECT_FALSE(part->triggerFlag);
    EXPECT_EQ(shown(at), 2);
    part->onTriggerEnter(chassisOf(car));
    EXPECT_EQ(shown(at), 3);
    part->onTriggerEnter(chassisOf(car));
    EXPECT_EQ(shown(at), 3) << "once";
    // The spent flag belongs to the part, not the piece, so the remaining two parts raise the
    // count to 4 and then 5.
    for (int k = 1; k < 3; ++k) {
        auto* st = first->transform().child(k)->gameObject().getComponent<SingleTrack>();
        st->onTriggerEnter(chassisOf(car));
        st->onTriggerEnter(chassisOf(car));
        EXPECT_EQ(shown(at), 3 + k) << "part " << k << " brings one piece, once";
    }
    // The race opponent ahead of the player brings the next piece in; the player behind it then
    // finds that part spent.
    GameObject* opponent = vehicle(Vec3(20, 0, -50));
    opponent->setTag("Ai");
    auto* second = at->tracksList[1]->transform().child(0)->gameObject().getComponent<SingleTrack>();
    ASSERT_NE(second, nullptr);
    second->onTriggerEnter(chassisOf(opponent));
    EXPECT_EQ(shown(at), 6);
    second->onTriggerEnter(chassisOf(car));
    EXPECT_TRUE(second->triggerFlag);
    EXPECT_EQ(shown(at), 6);
}

// ---- carrying platform ----

TEST_F(MovingPieces, APlatformCarriesTheVehicleAndStartsItsAnimationForGood) {
    GameObject* road = GameObject::create("Road");
    GameObject* car = vehicle();
    // The vehicle gets its parent before the first frame, because the platform has recorded that
    // parent in OP by the end of it and hands the vehicle back to it on exit.
    car->transform().setParent(&road->transform(), true);
    GameObject* deck = triggerBox("Platform", "Untagged");
    auto* anim = deck->addComponent<Animator>();
    auto* mr = deck->addComponent<game::movingRamp>();
    mr->anim = anim;
    frames(1);
    EXPECT_EQ(mr->OP.get(), &road->transform());
    // The animator is switched off at the start, so the platform waits for its first passenger.
    EXPECT_FALSE(anim->enabled());
    mr->onTriggerEnter(chassisOf(car));
    EXPECT_EQ(car->transform().parent(), &deck->transform());
    EXPECT_TRUE(anim->enabled());
    mr->onTriggerExit(chassisOf(car));
    EXPECT_EQ(car->transform().parent(), &road->transform());
    EXPECT_TRUE(anim->enabled()) << "the platform keeps moving";
}

// ---- the cutscene spline ride ----

TEST_F(MovingPieces, ASplineRideEndsOnItsNextAnimationOrSaysItHadNone) {
    // Both passes share the static flags of SplineTweener, so the skip at the end of each pass is
    // also what lets the next one start with them cleared.
    for (bool withPlan : {false, true}) {
        SCOPED_TRACE(withPlan ? "with animPlan" : "without animPlan");
        GameObject* holder = GameObject::create("Tweener");
        auto* path = holder->addComponent<SplinePath>();
        path->points = {Vec3(0), Vec3(0, 0, 30)};
        holder->addComponent<SplineFollower>();
        GameObject* rider = GameObject::create("Plane");
        auto* st = holder->addComponent<SplineTweener>();
        st->mySpline = path;
        st->myObject = rider;
        st->duration = -2;   // guarded: taken as 0.001 s
        GameObject* plan = withPlan ? GameObject::create("NextAnimation") : nullptr;
        if (plan) st->animPlan = plan;
        SplineTweener::startCutScene.invoke();
        // A duration of 0.001 s is shorter than a frame, so a single frame takes the ride to alpha
        // 1 and through all its end handling.
        frames(1);
        EXPECT_FLOAT_EQ(st->alpha, 1.0f);
        EXPECT_EQ(rider->transform().position(), Vec3(0, 0, 30));
        EXPECT_FALSE(rider->activeSelf());
        EXPECT_TRUE(SplineTweener::reached);
        EXPECT_EQ(SplineTweener::reachedWithoutAnim, !withPlan);
        if (plan) {
            EXPECT_TRUE(plan->activeSelf());
            EXPECT_TRUE(SplineTweener::stop);
        }
        // The reference reads as empty once its object is destroyed, so it can be tested after the
        // ride is gone, where a raw pointer could not.
        Ref<SplineTweener> kept = st;
        SplineTweener::destroyObjAcrion.invoke();
        EXPECT_FALSE(SplineTweener::reached || SplineTweener::reachedWithoutAnim || SplineTweener::stop);
        frames(1);
        EXPECT_FALSE(kept) << "the skip removes the ride's object";
    }
}

TEST_F(MovingPieces, ASplineRideMovesAtItsDuration) {
    GameObject* holder = GameObject::create("Tweener");
    auto* path = holder->addComponent<SplinePath>();
    path->points = {Vec3(0), Vec3(0, 0, 30)};
    holder->addComponent<SplineFollower>();
    auto* st = holder->addComponent<SplineTweener>();
    st->mySpline = path;
    st->myObject = GameObject::create("Plane");
    st->duration = 2;
    st->animPlan = GameObject::create("NextAnimation");
    frames(1);
    st->StartAnim();
    EXPECT_FALSE(st->animPlan->activeSelf()) << "hidden while the ride runs";
    // One second of a two-second ride is alpha 0.5; the tolerance of 0.02 allows for 0.04 s of
    // frame rounding.
    seconds(1.0f);
    EXPECT_NEAR(st->alpha, 0.5f, 0.02f);
    EXPECT_FALSE(SplineTweener::reached);
    seconds(1.1f);
    EXPECT_TRUE(SplineTweener::reached);
    EXPECT_TRUE(st->animPlan->activeSelf());
    // The flags are static, so a ride that ends its life without clearing them would leave the
    // next one looking finished.
    holder->setActive(false);
    EXPECT_FALSE(SplineTweener::reached) << "disabling any ride clears the shared flags";
}

// ---- start lights, spinners, the ball gun ----

TEST_F(MovingPieces, StartLightsTurnFromStopToDriveOneAfterAnother) {
    GameObject* lights = GameObject::create("SignalLights");
    // The lamps and settings are all in place before the object is activated, so the script starts
    // with its complete set of children and runOnStart already true.
    lights->setActive(false);
    for (int i = 0; i < 4; ++i) {
        GameObject* lamp = GameObject::create("Lamp", &lights->transform());
        lamp->addComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>());
        GameObject::create("Light", &lamp->transform())->addComponent<Light>();
    }
    auto* sl = lights->addComponent<game::SignalLights>();
    sl->runOnStart = true;
    sl->stopColor = Color(1, 0, 0);
    sl->DriveColor = Color(0, 1, 0);
    lights->setActive(true);
    // Gives one letter per lamp: S for stop, G for drive, ? for any other colour. It also checks
    // that surface, glow and light agree, and the black fallback makes a lamp without an emission
    // colour fail that check.
    auto colours = [&] {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            GameObject& lamp = lights->transform().child(i)->gameObject();
            const Color c = lamp.getComponent<MeshRenderer>()->material()->color();
            const Color glow = lamp.getComponent<MeshRenderer>()->material()->getColor("_EmissionColor", Color::black());
            const Color light = lamp.transform().child(0)->gameObject().getComponent<Light>()->color;
            EXPECT_TRUE(c == glow && c == light) << i;
            s += c == Color(1, 0, 0) ? 'S' : c == Color(0, 1, 0) ? 'G' : '?';
        }
        return s;
    };
    frames(1);
    EXPECT_EQ(colours(), "SSSS");
    const char* expected[] = {"GSSS", "GGSS", "GGGS", "GGGG"};
    // The first lamp has changed by one second and another follows every half second, so the
    // samples fall at about 1, 1.5, 2 and 2.5 s.
    seconds(1.0f);
    for (const char* e : expected) {
        EXPECT_EQ(colours(), e);
        seconds(0.5f);
    }
}

TEST_F(MovingPieces, SpinnersTurnOncePerPhysicsStep) {
    GameObject* a = GameObject::create("Fan2");
    a->addComponent<game::Rotation2>()->var = 1;
    GameObject* b = GameObject::create("Fan3");
    b->addComponent<game::Rotation3>()->var = 1;
    GameObject* c = GameObject::create("Wheel");
    c->addComponent<game::ObjectRotator>()->RotationAxis = Vec3(0, 0, 2);
    seconds(0.5f);   // 25 physics steps
    // 180 degrees in 25 steps is 7.2 degrees a step for the fans, while the wheel's axis value of
    // 2 gives 2 degrees a step, hence 50.
    EXPECT_NEAR(a->transform().eulerAngles().y, 180.0f, 0.5f);
    EXPECT_NEAR(b->transform().eulerAngles().y, 180.0f, 0.5f);
    EXPECT_NEAR(c->transform().eulerAngles().z, 50.0f, 0.5f);
    // At half a turn both directions read 180, so five more steps are needed to tell the fans
    // apart: 30 * 7.2 = 216 one way, and 360 - 216 = 144 the other.
    seconds(0.1f);
    EXPECT_NEAR(a->transform().eulerAngles().y, 216.0f, 0.5f);
    EXPECT_NEAR(b->transform().eulerAngles().y, 144.0f, 0.5f) << "the other way";
}

TEST_F(MovingPieces, TheGunThrowsTheNextBallEveryFourSeconds) {
    GameObject* gunObj = GameObject::create("Gun");
    gunObj->setActive(false);
    auto* gun = gunObj->addComponent<game::ballThrowingScript>();
    gun->Gun = gunObj->addComponent<Animator>();
    for (float z : {10.0f, 20.0f}) {
        GameObject* ball = GameObject::create("Ball");
        ball->setTag("balls");
        ball->transform().setPosition(Vec3(0, 5, z));
        // The listed balls are inactive templates outside the gun's hierarchy. What is thrown
        // appears as an active child of the gun, so its child count is the number of throws.
        ball->setActive(false);
        gun->balls.push_back(ball);
    }
    gunObj->setActive(true);
    frames(1);
    auto thrown = [&] { return gunObj->transform().childCount(); };
    ASSERT_EQ(thrown(), 1);
    GameObject& first = gunObj->transform().child(0)->gameObject();
    EXPECT_TRUE(first.activeSelf());
    EXPECT_TRUE(first.compareTag("balls"));
    EXPECT_EQ(first.transform().position(), Vec3(0, 5, 10));
    // The first ball comes at the start and the second 4 s later, so the checks sit just before
    // and just after that moment.
    seconds(3.9f);
    EXPECT_EQ(thrown(), 1);
    seconds(0.2f);
    ASSERT_EQ(thrown(), 2);
    EXPECT_EQ(gunObj->transform().child(1)->position(), Vec3(0, 5, 20));
    EXPECT_EQ(gun->ballIndex, 0) << "wraps after the last template";
    gun->generateBallsFun();   // a second loop beside the first
    EXPECT_EQ(thrown(), 3);
    // Both loops now run, and each throws once within these 4 s, taking the count from 3 to 5.
    seconds(4.0f);
    EXPECT_EQ(thrown(), 5);
}

} // namespace
