/*
 * Checks the animator on a small machine of three states: a loop, a clip that moves a child
 * object, and a resting state reached by exit time. The free functions build tracks, states,
 * events and transitions, and the fixture puts them on a box with a lid. The tests then set
 * triggers, call play or replace the state list, step the engine in whole frames, and read back
 * transforms, probe fields and the state name. Triggers are acted on during a frame, while a
 * rebind shows at once.
 */
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflection.hpp"
#include "tests/engine/anim/anim_test_support.hpp"

using namespace engine;
using anim_test::AnimTest;
using anim_test::expectVec;

namespace {

// A game-side component: a float an animation drives, a colour, and operations events call.
class AnimProbe : public Behaviour {
public:
    float intensity = 0;
    Color tint;
    // Each operation appends its name and argument, so one comparison checks order, count and
    // arguments together.
    std::vector<std::string> calls;

    void spreadParticles() { calls.push_back("spreadParticles"); }
    void setLevel(int n) { calls.push_back("setLevel " + std::to_string(n)); }
    void say(std::string s) { calls.push_back("say " + s); }

    static void reflect(TypeInfo<AnimProbe>& t) {
        // Tracks and events find the members by these strings, so renaming one here means changing
        // the clips in the tests as well.
        t.field("intensity", &AnimProbe::intensity)
            .field("tint", &AnimProbe::tint)
            .method("spreadParticles", &AnimProbe::spreadParticles)
            .method("setLevel", &AnimProbe::setLevel)
            .method("say", &AnimProbe::say);
    }
};

// Two keys joined by a straight line, so expected values are plain interpolation: line(0, 0, 0.5f,
// 10) gives 5 at time 0.25.
AnimationCurve line(float t0, float v0, float t1, float v1) { return AnimationCurve::linear(t0, v0, t1, v1); }

// A curve left empty has no keys, and its channel is then not written. An empty path means the
// animator's own object; otherwise it names a descendant, such as "Lid".
AnimTrack track(AnimProperty p, AnimationCurve x, AnimationCurve y = {}, AnimationCurve z = {}, std::string path = {}) {
    AnimTrack t;
    t.property = p;
    t.path = std::move(path);
    t.x = std::move(x);
    t.y = std::move(y);
    t.z = std::move(z);
    return t;
}

AnimState state(std::string name, float length, bool loop, std::vector<AnimTrack> tracks = {}) {
    AnimState s;
    s.name = std::move(name);
    // The argument was moved from on the line above, so the clip's name has to be copied from the
    // state.
    s.clip.name = s.name;
    s.clip.length = length;
    s.clip.loop = loop;
    s.clip.tracks = std::move(tracks);
    return s;
}

// Covers events with no argument or an int; for a string argument the caller fills in stringArg
// afterwards.
AnimEvent event(float time, std::string function, AnimEventArg arg = AnimEventArg::None, int intArg = 0) {
    AnimEvent e;
    e.time = time;
    e.function = std::move(function);
    e.argType = arg;
    e.intArg = intArg;
    return e;
}

// The flag is false, so only the trigger matters here and the exit time of 1 is a filler.
AnimTransition onTrigger(std::string to, std::string trigger) { return {std::move(to), std::move(trigger), false, 1}; }
// Exit time counts in clip lengths, not seconds: 1 is the end of the clip, which for the 0.5 s
// "Open" clip comes after 0.5 s.
AnimTransition atExit(std::string to, float exitTime = 1) { return {std::move(to), "", true, exitTime}; }

// A gift box: idles in a loop until "openBoxNow", then opens (its lid slides up over 0.5 s) and
// settles in an "empty"-tagged state.
class AnimatorTest : public AnimTest {
protected:
    // The base class is built first, so the engine exists and the animation types are registered
    // before any object is made. AnimProbe is registered before it is added, and the states are
    // filled in before the first frame.
    AnimatorTest() {
        Reflection::registerClass<AnimProbe, Behaviour>("AnimProbe");
        box = GameObject::create("Box");
        lid = GameObject::create("Lid", &box->transform());
        // The x of 3 is a marker: the "Open" clip has keys for y only, so x must still be 3 after
        // it has played.
        lid->transform().setLocalPosition(Vec3(3, 0, 0));
        probe = box->addComponent<AnimProbe>();
        anim = box->addComponent<Animator>();

        AnimState idle = state("Idle", 1, true, {track(AnimProperty::LocalScale, line(0, 1, 1, 2))});
        idle.transitions.push_back(onTrigger("Open", "openBoxNow"));
        AnimState open = state("Open", 0.5f, false,
                               {track(AnimProperty::LocalPosition, {}, line(0, 0, 0.5f, 10), {}, "Lid")});
        open.transitions.push_back(atExit("Done"));
        // No tracks and no transitions of its own: once here, the animator stays until play,
        // rebind or an any-state transition moves it on.
        AnimState done = state("Done", 0, false);
        done.tag = "empty";
        anim->states = {idle, open, done};
    }
    GameObject* box;
    GameObject* lid;
    AnimProbe* probe;
    Animator* anim;
};

TEST_F(AnimatorTest, StartsInTheFirstStateAndPlaysItsLoopingClip) {
    EXPECT_EQ(anim->currentStateName(), "Idle");
    run(0.5f);
    EXPECT_NEAR(box->transform().localScale().x, 1.5f, 1e-4f);
    // Now 1.5 s into a 1 s loop: the normalized time reads 1.5, while the clip is sampled at 0.5
    // and gives the scale 1.5 again.
    run(1.0f);
    EXPECT_NEAR(anim->normalizedTime(), 1.5f, 1e-4f);   // looping: keeps counting
    EXPECT_NEAR(box->transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ATriggerTakesItsTransitionAndIsUsedUp) {
    run(0.25f);
    anim->setTrigger("openBoxNow");
    frame();
    EXPECT_EQ(anim->currentStateName(), "Open");
    EXPECT_FALSE(anim->isTriggerSet("openBoxNow"));
    // The frame that took the transition did not advance the new clip. Half of 0.5 s therefore
    // gives exactly y = 5; one extra frame would add 0.3125.
    run(0.25f);
    EXPECT_NEAR(lid->transform().localPosition().y, 5.0f, 1e-4f);
    EXPECT_EQ(lid->transform().localPosition().x, 3.0f);   // channels without keys are left alone
}

// An unused trigger is kept across frames, so a state entered later could still react to it.
TEST_F(AnimatorTest, ATriggerNoStateListensForStaysSetUntilReset) {
    anim->setTrigger("zoomInMyCamera");
    run(0.5f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_TRUE(anim->isTriggerSet("zoomInMyCamera"));
    anim->resetTrigger("zoomInMyCamera");
    EXPECT_FALSE(anim->isTriggerSet("zoomInMyCamera"));

    // A trigger reset before the frame never fires.
    anim->setTrigger("openBoxNow");
    anim->resetTrigger("openBoxNow");
    frame();
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnExitTimeTransitionFollowsWhenTheClipEnds) {
    anim->play("Open");
    run(0.25f);
    EXPECT_EQ(anim->currentStateName(), "Open");
    EXPECT_FALSE(anim->currentStateHasTag("empty"));
    // The 32nd frame brings the clip to exactly 0.5 s. That same frame writes the last key, y =
    // 10, and moves on to "Done".
    run(0.25f);
    EXPECT_EQ(anim->currentStateName(), "Done");
    EXPECT_TRUE(anim->currentStateHasTag("empty"));
    EXPECT_FLOAT_EQ(lid->transform().localPosition().y, 10.0f);   // the clip's last frame stays
}

TEST_F(AnimatorTest, RebindRestartsFromTheFirstStateAndForgetsTriggers) {
    anim->play("Done");
    anim->setTrigger("openBoxNow");
    // "Done" has no transition for this trigger, so it is still set when rebind is called.
    frame();
    ASSERT_TRUE(anim->currentStateHasTag("empty"));
    anim->rebind();
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(box->transform().localScale().x, 1.0f);
    // "Idle" does listen for openBoxNow, so a trigger that had survived the rebind would open the
    // box in this frame.
    frame();
    EXPECT_EQ(anim->currentStateName(), "Idle");   // the trigger set before went with the restart

    // A named default state takes precedence over the first in the list; it is picked up by the
    // rebind.
    anim->defaultState = "Open";
    anim->rebind();
    EXPECT_EQ(anim->currentStateName(), "Open");
}

TEST_F(AnimatorTest, DisablingFreezesTheAnimatorWhereItIs) {
    run(0.25f);
    anim->setEnabled(false);
    const float scale = box->transform().localScale().x;
    run(0.5f);
    EXPECT_EQ(box->transform().localScale().x, scale);
    // A disabled animator writes nothing, so a value set by hand holds until it is enabled again.
    box->transform().setLocalScale(Vec3(1));   // what the game does after stopping a button's animation
    run(0.25f);
    EXPECT_EQ(box->transform().localScale().x, 1.0f);
    anim->setEnabled(true);
    frame();
    // The clock goes on from 0.25 and not from zero: one frame later it reads 0.265625.
    EXPECT_NEAR(anim->normalizedTime(), 0.25f + anim_test::kDt, 1e-5f);
}

TEST_F(AnimatorTest, AnyStateTransitionsApplyFromEveryState) {
    anim->states.push_back(state("ZoomIn", 1, false));
    anim->anyStateTransitions.push_back(onTrigger("ZoomIn", "zoomInMyCamera"));
    // "Done" has no transitions of its own, so only the any-state list can lead out of it.
    anim->play("Done");
    anim->setTrigger("zoomInMyCamera");
    frame();
    EXPECT_EQ(anim->currentStateName(), "ZoomIn");
}

TEST_F(AnimatorTest, SpeedAndTimeScaleGovernTheClock) {
    anim->speed = 2;
    // 0.25 s at speed 2 plays 0.5 s of the 1 s clip.
    run(0.25f);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-5f);
    Time::setTimeScale(0);
    run(0.25f);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-5f);
    // The time scale is still 0 here; the clock moves again because it now follows unscaled time.
    // Speed still applies, so 0.25 s adds another 0.5.
    anim->ignoreTimeScale = true;
    run(0.25f);
    EXPECT_NEAR(anim->normalizedTime(), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, PlayingAnUnknownStateChangesNothing) {
    run(0.25f);
    anim->play("NoSuchState");
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, TracksDriveRotationActiveFlagsFloatFieldsAndColours) {
    // Glow sits under the lid, so its track path is "Lid/Glow", written from the animator's object
    // downwards.
    GameObject* glow = GameObject::create("Glow", &lid->transform());
    AnimTrack fire = track(AnimProperty::Float, line(0, 0, 1, 4));
    fire.component = "AnimProbe";
    fire.field = "intensity";
    AnimTrack tint = track(AnimProperty::Color, line(0, 0, 1, 1));
    // For a colour, x, y, z and w stand for r, g, b and a. Only x and w have keys here, so green
    // and blue must keep their values.
    tint.w = line(0, 1, 1, 0);
    tint.component = "AnimProbe";
    tint.field = "tint";
    // Each key is time, value and two slopes. Two keys share time 0.5, which makes a clean step
    // from 1 to 0 with no ramp; the checks fall on either side, at 0.25 and 0.75.
    AnimationCurve onThenOff{{{0, 1, 0, 0}, {0.5f, 1, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}}};
    anim->states = {state("All", 1, false,
                          {track(AnimProperty::LocalRotation, line(0, 0, 1, 40), line(0, 0, 1, 90), line(0, 0, 1, 0), "Lid"),
                           track(AnimProperty::Active, onThenOff, {}, {}, "Lid/Glow"), fire, tint})};
    // A quarter of the way: 40 and 90 degrees become 10 and 22.5, and intensity is 4 * 0.25 = 1.
    run(0.25f);
    const Vec3 e = lid->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 22.5f, 1e-3f);
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_NEAR(probe->intensity, 1.0f, 1e-5f);
    EXPECT_NEAR(probe->tint.r, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(probe->tint.g, 1.0f);   // no keys: left as it was
    EXPECT_NEAR(probe->tint.a, 0.75f, 1e-5f);
    run(0.5f);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_NEAR(probe->intensity, 3.0f, 1e-5f);
}

// With no component or field named, a colour track uses a registered pair of functions, one
// reading the colour and one writing it. Each returns false for an object it does not handle.
TEST_F(AnimatorTest, ColourWithoutAFieldGoesThroughTheHooks) {
    Color shown = Color::white();
    const int id = Animator::addColorHook(
        {[&](GameObject& g, Color& c) {
             if (&g != lid) return false;
             c = shown;
             return true;
         },
         [&](GameObject& g, const Color& c) {
             if (&g != lid) return false;
             shown = c;
             return true;
         }});
    // Only alpha has keys. Red stays 1 because the first hook supplies the current colour to start
    // from.
    AnimTrack fade = track(AnimProperty::Color, {}, {}, {}, "Lid");
    fade.w = line(0, 1, 1, 0);
    anim->states = {state("Fade", 1, false, {fade})};
    run(0.5f);
    // The hooks are registered on the class, not on this animator, and they capture the local
    // colour by reference, so they must be gone before the test returns.
    Animator::removeColorHook(id);
    EXPECT_FLOAT_EQ(shown.r, 1.0f);
    EXPECT_NEAR(shown.a, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, EventsCallReflectedOperationsOncePerPassWithTheirArgument) {
    AnimState s = state("Burst", 1, true);
    const AnimEvent atStart = event(0, "spreadParticles");
    const AnimEvent level = event(0.5f, "setLevel", AnimEventArg::Int, 3);
    AnimEvent text = event(0.75f, "say", AnimEventArg::String);
    text.stringArg = "hi";
    // Deliberately out of time order: the calls must still come in the order 0, 0.5, 0.75.
    s.clip.events = {text, atStart, level};
    anim->states = {s};

    // The first frame covers time 0 as well, so an event at the very start is not missed.
    frame();
    EXPECT_EQ(probe->calls, std::vector<std::string>{"spreadParticles"});
    run(0.5f);   // 0.5 + one frame
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"spreadParticles", "setLevel 3"}));
    // The clock reaches 1.015625, so this run passes 0.75, wraps, and meets the event at 0 a
    // second time.
    run(0.5f);   // past 0.75 and round into the second play
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"spreadParticles", "setLevel 3", "say hi", "spreadParticles"}));
}

TEST_F(AnimatorTest, AnEventThatCallsNoOneIsLoggedAndTheClipGoesOn) {
    AnimState s = state("Quiet", 1, false, {track(AnimProperty::LocalScale, line(0, 1, 1, 3))});
    s.clip.events = {event(0.25f, "noSuchOperation")};
    anim->states = {s};
    // Lines logged earlier must not count as the warning looked for below.
    Log::clearRecent();
    run(0.5f);
    bool warned = false;
    for (const std::string& l : Log::recent()) warned |= l.find("noSuchOperation") != std::string::npos;
    EXPECT_TRUE(warned);
    // Halfway from 1 to 3 is 2, so the clip kept playing past the failed event at 0.25.
    EXPECT_NEAR(box->transform().localScale().x, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, StatesAndClipsLoadThroughReflectionLikeASceneFile) {
    // Scene files carry clip data as records and lists of the reflected fields.
    using L = Value::List;
    using M = Value::Map;
    // Keys are lists of time, value and two slopes. The slope 4 matches the rise from 0 to 4 over
    // 1 s, so the curve is straight and gives 3 at 0.75.
    const Value curve = Value(L{Value(L{Value(0), Value(0), Value(4), Value(4)}), Value(L{Value(1), Value(4), Value(4), Value(4)})});
    const Value states = Value(L{Value(M{
        {"name", Value("Pulse")},
        {"tag", Value("loud")},
        {"clip", Value(M{{"length", Value(1)},
                         {"tracks", Value(L{Value(M{{"property", Value("Float")},
                                                    {"component", Value("AnimProbe")},
                                                    {"field", Value("intensity")},
                                                    {"x", curve}})})},
                         {"events", Value(L{Value(M{{"time", Value(0.5)}, {"function", Value("setLevel")},
                                                    {"argType", Value("Int")}, {"intArg", Value(7)}})})}})},
    })});
    const ClassInfo* cls = Reflection::find("Animator");
    ASSERT_NE(cls, nullptr);
    std::string err;
    // The field functions take an untyped pointer, so the animator is converted to Object* first;
    // a void* made straight from a derived pointer need not hold the same address as its base.
    ASSERT_TRUE(setFieldPath(*cls, static_cast<void*>(static_cast<Object*>(anim)), "states", states, err)) << err;
    Value name;
    run(0.75f);
    ASSERT_TRUE(getFieldPath(*cls, static_cast<void*>(static_cast<Object*>(anim)), "currentState", name, err)) << err;
    EXPECT_EQ(name.asString(), "Pulse");
    EXPECT_TRUE(anim->currentStateHasTag("loud"));
    EXPECT_NEAR(probe->intensity, 3.0f, 1e-4f);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"setLevel 7"});
}

} // namespace
