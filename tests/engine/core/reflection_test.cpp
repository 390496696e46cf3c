// Reflected fields, properties, records, lists, statics, operations and scene events.
#include "core_test_support.hpp"

using namespace engine;
using coretest::EngineTest;

namespace {

// The order matters: SetUp registers these names with the numbers 0, 1 and 2, and writing the
// number 0 is expected to give Fixed.
enum class Mode { Fixed, Follow, Orbit };

// A plain record used as a list element. Paths go by the reflected name, not the member name, so
// obj is reached as "rewards.1.Obj" with a capital O.
struct Reward {
    static constexpr const char* recordName = "Reward";
    int cash = 0;
    float time = 0;
    Ref<GameObject> obj;
    static void reflect(TypeInfo<Reward>& t) { t.field("cash", &Reward::cash).field("time", &Reward::time).field("Obj", &Reward::obj); }
};

// Holds one field for each kind of value the tests read or write. The defaults count: tests
// compare against count 1, speed 2.5, label "hi" and mode Follow without setting them first.
class Sample : public Behaviour {
public:
    int count = 1;
    float speed = 2.5f;
    std::string label = "hi";
    Vec3 offset{1, 2, 3};
    Color tint{1, 0, 0, 1};
    Mode mode = Mode::Follow;
    std::vector<Reward> rewards;
    std::vector<Ref<GameObject>> things;
    Ref<Sample> other;
    SceneEvent onDone;
    AnimationCurve curve = AnimationCurve::linear(0, 0, 1, 1);
    int last = 0;
    std::string lastText;

    // Both statics outlive a single test and SetUp does not reset them, so a test has to write
    // them before it relies on their value.
    static inline bool flag = false;
    static inline int backing = 0;
    // Scaled by ten so that a read through the property can be told apart from the raw value: a
    // backing of 1500 reads as 15000. The setter stores its argument unscaled.
    static int level() { return backing * 10; }
    static void setLevel(int v) { backing = v; }
    // Reader and writer share one name and differ only in their argument count. Taking the address
    // of an overloaded function is ambiguous, so reflect casts each one to its exact type.
    static int Cash() { return backing; }
    static void Cash(int v) { backing = v; }

    int twice(int v) const { return v * 2; }
    void Set(int v) { last = v; }
    void Say(std::string s) { lastText = s; }
    void Pair(std::string s, int v) {
        lastText = s;
        last = v;
    }
    void Bump() { ++last; }

    // The strings given here are the names that paths, calls by name and scene events look up, so
    // renaming one breaks its users without a compile error.
    static void reflect(TypeInfo<Sample>& t) {
        t.field("count", &Sample::count)
            .field("speed", &Sample::speed)
            .field("label", &Sample::label)
            .field("offset", &Sample::offset)
            .field("tint", &Sample::tint)
            .field("mode", &Sample::mode)
            .field("rewards", &Sample::rewards)
            .field("things", &Sample::things)
            .field("other", &Sample::other)
            .field("onDone", &Sample::onDone)
            .field("curve", &Sample::curve)
            .method("twice", &Sample::twice)
            .method("Set", &Sample::Set)
            .method("Say", &Sample::Say)
            .method("Pair", &Sample::Pair)
            .method("Bump", &Sample::Bump)
            .staticField("flag", &Sample::flag)
            .staticProperty("level", &Sample::level, &Sample::setLevel)
            .staticMethod("Cash", static_cast<int (*)()>(&Sample::Cash))
            .staticMethod("Cash", static_cast<void (*)(int)>(&Sample::Cash));
    }
};

class ReflectionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        reflectEnum<Mode>({{"Fixed", 0}, {"Follow", 1}, {"Orbit", 2}});
        Reflection::registerClass<Sample, Behaviour>("Sample");
        obj = GameObject::create("s");
        s = obj->addComponent<Sample>();
        cls = Reflection::find("Sample");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to dereference a null cls.
        ASSERT_NE(cls, nullptr);
    }
    // A void* carries no type, so the pointer is first converted to its Object base. Converting a
    // Sample* directly could give another address if the base did not sit at the start of the
    // class.
    void* self() { return static_cast<Object*>(s); }
    Value get(const char* path) {
        Value v;
        std::string err;
        // A failed read is recorded without ending the test, and the caller then gets an empty
        // Value.
        EXPECT_TRUE(getFieldPath(*cls, self(), path, v, err)) << err;
        return v;
    }
    std::string setError(const char* path, const Value& v) {
        std::string err;
        // The result is dropped on purpose: callers judge by the text alone, where an empty string
        // stands for success.
        setFieldPath(*cls, self(), path, v, err);
        return err;
    }
    GameObject* obj = nullptr;
    Sample* s = nullptr;
    const ClassInfo* cls = nullptr;
};

TEST_F(ReflectionTest, ReadsAndWritesEveryKindThroughPaths) {
    // The second element points back at the fixture's own object, which the read through
    // "rewards.1.Obj" has to return.
    s->rewards = {{10, 1.5f, nullptr}, {20, 2.5f, obj}};
    EXPECT_EQ(get("count").asInt(), 1);
    EXPECT_DOUBLE_EQ(get("speed").asFloat(), 2.5);
    // An enumeration is read as its registered name. Further down it is written both by name and
    // by number.
    EXPECT_EQ(get("mode").asString(), "Follow");
    EXPECT_EQ(get("offset").asList().size(), 3u);
    // A number within a path is an index into the list counted from zero, so this reaches the
    // second reward.
    EXPECT_EQ(get("rewards.1.cash").asInt(), 20);
    EXPECT_EQ(get("rewards.1.Obj").asObject(), obj);
    EXPECT_EQ(get("enabled").asBool(), true) << "inherited property";

    EXPECT_EQ(setError("rewards.0.cash", Value(99)), "");
    EXPECT_EQ(s->rewards[0].cash, 99);
    EXPECT_EQ(setError("mode", Value("Orbit")), "");
    EXPECT_EQ(s->mode, Mode::Orbit);
    EXPECT_EQ(setError("mode", Value(0)), "");
    EXPECT_EQ(s->mode, Mode::Fixed);
    // Widening goes one way only: an int is accepted for a float field, while the next test
    // expects 1.5 to be refused for an int field.
    EXPECT_EQ(setError("speed", Value(3)), "") << "an int is a fine float";
    EXPECT_EQ(setError("enabled", Value(false)), "");
    EXPECT_FALSE(s->enabled());
    EXPECT_EQ(setError("tint", Value(Value::List{Value(0.5), Value(0.5), Value(0.5)})), "") << "alpha may be left out";
    EXPECT_FLOAT_EQ(s->tint.a, 1.0f);
}

// Each row pairs a path and a value with a part of the message it must produce. The rewards list
// is empty here, so index 5 is out of range, and "other" takes a Sample, so a GameObject has the
// wrong type.
TEST_F(ReflectionTest, MismatchesAreRefusedWithAReasonAndChangeNothing) {
    struct Case {
        const char* path;
        Value v;
        const char* reason;
    } cases[] = {
        {"count", Value("x"), "expected int"},
        {"count", Value(1.5), "expected int"},
        {"label", Value(3), "expected string"},
        {"offset", Value(Value::List{Value(1), Value(2)}), "expected 3 numbers"},
        {"mode", Value("Sideways"), "unknown enumeration value"},
        {"other", Value(static_cast<Object*>(obj)), "wrong type"},
        {"nope", Value(1), "no field \"nope\""},
        {"rewards.5.cash", Value(1), "out of range"},
        {"count.x", Value(1), "has no field"},
        {"things", Value(Value::List{Value(1)}), "element 0"},
    };
    // Looking for a part of the message leaves the rest of its wording free. A write that
    // succeeded would return an empty text and fail this check too.
    for (auto& c : cases) EXPECT_NE(setError(c.path, c.v).find(c.reason), std::string::npos) << c.path;
    // Three of the rows aimed at count, and none of them may have changed it.
    EXPECT_EQ(s->count, 1);
    EXPECT_EQ(s->label, "hi");
    EXPECT_EQ(s->mode, Mode::Follow);
}

TEST_F(ReflectionTest, OperationsByNameWithOverloadsAndStatics) {
    Value ret;
    std::string err;
    ASSERT_TRUE(callMethod(*s, "twice", {Value(21)}, ret, err)) << err;
    EXPECT_EQ(ret.asInt(), 42);
    ASSERT_TRUE(callMethod(*s, "Pair", {Value("Low Health"), Value(3)}, ret, err)) << err;
    EXPECT_EQ(s->lastText, "Low Health");
    EXPECT_EQ(s->last, 3);
    // One argument for a method that takes two is refused instead of being filled up with a
    // default.
    EXPECT_FALSE(callMethod(*s, "Pair", {Value("x")}, ret, err));
    EXPECT_NE(err.find("different number"), std::string::npos);
    EXPECT_FALSE(callMethod(*s, "Set", {Value("x")}, ret, err));
    // Arguments are numbered from 1 in the message, so the first one is "argument 1".
    EXPECT_NE(err.find("argument 1"), std::string::npos);

    // The second parameter is the argument count, which picks between the two overloads named
    // Cash.
    const MethodInfo* setCash = cls->findStaticMethod("Cash", 1);
    const MethodInfo* getCash = cls->findStaticMethod("Cash", 0);
    ASSERT_TRUE(setCash && getCash);
    // Static members have no object, so null is passed in its place.
    ASSERT_TRUE(setCash->call(nullptr, {Value(1500)}, ret, err));
    ASSERT_TRUE(getCash->call(nullptr, {}, ret, err));
    EXPECT_EQ(ret.asInt(), 1500);
    const FieldInfo* level = cls->findStaticField("level");
    ASSERT_NE(level, nullptr);
    // The 1500 stored through Cash comes back through the getter as 1500 * 10.
    EXPECT_EQ(level->access->get(nullptr).asInt(), 15000);
    ASSERT_TRUE(level->access->set(nullptr, Value(2), err));
    // Checks the backing value itself, since level would now read 20.
    EXPECT_EQ(Sample::backing, 2);
    ASSERT_TRUE(cls->findStaticField("flag")->access->set(nullptr, Value(true), err));
    EXPECT_TRUE(Sample::flag);
}

TEST_F(ReflectionTest, SceneEventsCallInOrderSkipMissingTargetsAndPassDynamicArguments) {
    auto* target = GameObject::create("t");
    auto* ts = target->addComponent<Sample>();
    auto* gone = GameObject::create("gone");
    std::string err;
    // Each map is one call: a target, the component on it, the method and maybe a fixed argument.
    // The last one names no component, so setActive is looked up on the object itself.
    ASSERT_TRUE(sceneEventFromValue(
        s->onDone,
        Value(Value::List{
            Value(Value::Map{{"target", Value(static_cast<Object*>(gone))}, {"component", Value("Sample")}, {"method", Value("Bump")}}),
            Value(Value::Map{{"target", Value(static_cast<Object*>(target))}, {"component", Value("Sample")}, {"method", Value("Set")}, {"arg", Value(7)}}),
            Value(Value::Map{{"target", Value(static_cast<Object*>(target))}, {"component", Value("Sample")}, {"method", Value("Bump")}}),
            Value(Value::Map{{"target", Value(static_cast<Object*>(target))}, {"method", Value("setActive")}, {"arg", Value(false)}}),
        }),
        err))
        << err;
    std::vector<int> order;
    s->onDone.addListener([&] { order.push_back(ts->last); });
    // Takes effect without waiting for the end of a frame, so the first call has lost its target
    // by the time the event is invoked.
    destroyImmediate(gone);
    // The call on the missing target is skipped, Set(7) makes last 7, Bump makes it 8,
    // setActive(false) hides the target, and then the listener records 8.
    s->onDone.invoke();
    EXPECT_EQ(ts->last, 8) << "Set(7) then Bump";
    EXPECT_EQ(order, (std::vector<int>{8})) << "code listeners run after the scene calls";
    EXPECT_FALSE(target->activeSelf());

    SceneEvent slider;
    // The empty Value marks a call without a fixed argument, so the value given to invoke is
    // passed on. The target is inactive by now and still receives the call.
    slider.calls.push_back({Ref<Object>(target), "Sample", "Set", Value()});
    slider.invoke(Value(42));
    EXPECT_EQ(ts->last, 42);

    EXPECT_FALSE(sceneEventFromValue(s->onDone, Value(Value::List{Value(Value::Map{{"target", Value()}})}), err));
    EXPECT_NE(err.find("no method"), std::string::npos);
}

TEST_F(ReflectionTest, CurvesEvaluateAndReadBack) {
    EXPECT_FLOAT_EQ(s->curve.evaluate(0.25f), 0.25f);
    // Times before the first key or after the last one give the value of that end key instead of
    // extending the line.
    EXPECT_FLOAT_EQ(s->curve.evaluate(-1), 0);
    EXPECT_FLOAT_EQ(s->curve.evaluate(2), 1);
    const auto ease = AnimationCurve::easeInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.evaluate(0.5f), 0.5f, 1e-5);
    // Easing starts slowly, so early on the curve lies below the straight line; at the middle the
    // two meet.
    EXPECT_LT(ease.evaluate(0.1f), 0.1f);
    // The keys are given at time 1 and then time 0. The curve refuses them instead of sorting
    // them.
    EXPECT_EQ(setError("curve", Value(Value::List{Value(Value::List{Value(1), Value(0)}), Value(Value::List{Value(0), Value(1)})})).find("out of time order") != std::string::npos, true);
    EXPECT_EQ(get("curve").asList().size(), 2u);
}

} // namespace
