// Keys pressed this frame: names match without regard to case, presses last until the end of the
// frame they came in, belong to one engine, and scripts reach them by name.
#include "engine/core/reflection.hpp"
#include "engine/ui/key_presses.hpp"
#include "ui_test_support.hpp"

namespace uitest {
namespace {

using KeyPressesTest = UiTest;

TEST_F(KeyPressesTest, NamesMatchWithoutCaseAndOnlyWhatWasPressed) {
    struct Case {
        const char* pressed;
        const char* asked;
        bool seen;
    };
    // The last row presses Shift and asks for S, so a name must match whole: sharing a first
    // letter is not enough.
    for (const Case c : {Case{"Z", "z", true}, Case{"space", "Space", true}, Case{"C", "C", true},
                         Case{"C", "V", false}, Case{"Shift", "S", false}}) {
        KeyPresses::press(c.pressed);
        EXPECT_EQ(KeyPresses::pressedThisFrame(c.asked), c.seen) << c.pressed << " / " << c.asked;
        // Ends the frame after each row, so a key pressed for one row cannot answer the question
        // of a later one.
        frames(1);
    }
}

TEST_F(KeyPressesTest, PressesLastUntilTheEndOfTheirFrame) {
    KeyPresses::press("X");
    KeyPresses::press("Y");
    EXPECT_TRUE(KeyPresses::pressedThisFrame("X"));
    EXPECT_TRUE(KeyPresses::pressedThisFrame("Y")) << "several keys in one frame";
    frames(1);
    EXPECT_FALSE(KeyPresses::pressedThisFrame("X"));
    frames(1);
    KeyPresses::press("X");
    EXPECT_TRUE(KeyPresses::pressedThisFrame("X")) << "pressed again after a frame without it";
    // No frame ends between this press and the next check, so only the clear can have removed X.
    KeyPresses::clear();
    EXPECT_FALSE(KeyPresses::pressedThisFrame("X"));
}

TEST_F(KeyPressesTest, BelongToTheirEngineAndNeedOne) {
    KeyPresses::press("Z");
    // The engine goes while Z is still pressed in an unfinished frame, so the checks below cannot
    // pass merely because a frame ended.
    eng.reset();
    KeyPresses::press("Z");   // no engine: nothing to keep it in
    EXPECT_FALSE(KeyPresses::pressedThisFrame("Z"));
    eng = std::make_unique<Engine>();
    EXPECT_FALSE(KeyPresses::pressedThisFrame("Z")) << "a new engine starts with no presses";
}

TEST_F(KeyPressesTest, ScriptsPressAndReadThemByName) {
    const ClassInfo* cls = Reflection::find("KeyPresses");
    ASSERT_TRUE(cls) << "registered with the UI module's types";
    const MethodInfo* press = cls->findStaticMethod("press", 1);
    const MethodInfo* pressed = cls->findStaticMethod("pressed", 1);
    const MethodInfo* clear = cls->findStaticMethod("clear", 0);
    // Stops the test here if a lookup gave null, before the calls below go through these pointers.
    ASSERT_TRUE(press && pressed && clear);
    Value ret;
    std::string err;
    ASSERT_TRUE(press->call(nullptr, {Value("P")}, ret, err)) << err;
    ASSERT_TRUE(pressed->call(nullptr, {Value("p")}, ret, err)) << err;
    EXPECT_TRUE(ret.asBool());
    ASSERT_TRUE(clear->call(nullptr, {}, ret, err)) << err;
    // The call's own result says only whether it ran; the answer is in ret. So this must succeed
    // even though the answer, checked next, is false.
    ASSERT_TRUE(pressed->call(nullptr, {Value("P")}, ret, err)) << err;
    EXPECT_FALSE(ret.asBool());
}

} // namespace
} // namespace uitest
