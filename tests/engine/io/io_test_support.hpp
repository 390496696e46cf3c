/*
 * Gives io tests a live engine, a private folder on disk and a set of reflected types, so that
 * scene text can be loaded into real components and the outcome inspected. The names passed to
 * registration and to the reflect functions are the ones that scene text uses for types, fields
 * and event operations, so changing one means changing the JSON in the tests. Probes append to one
 * process-wide list, which the fixture empties before a test body runs. The asset registry is also
 * shared between tests and is cleared both before and after.
 */
#pragma once
// Small components covering every reflected field kind, a lifecycle probe, a temp folder and a log
// catcher, shared by the engine/io tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"

namespace iotest {

using namespace engine;

// Fast is third in order but has the value 7, so mixing up an enumerator's position with its value
// would give a wrong result.
enum class Mode { Off, Slow, Fast = 7 };

struct Gear {
    static constexpr const char* recordName = "Gear";
    int teeth = 0;
    float ratio = 1;
    Mode mode = Mode::Off;
    Ref<GameObject> shaft;
    std::vector<int> marks;
    SceneEvent onShift;   // an event inside a record (and a list of them)
    // These strings are the JSON keys of the record, as in {"teeth": 1}. Field errors quote them
    // too.
    static void reflect(TypeInfo<Gear>& t) {
        t.field("teeth", &Gear::teeth)
            .field("ratio", &Gear::ratio)
            .field("mode", &Gear::mode)
            .field("shaft", &Gear::shaft)
            .field("marks", &Gear::marks)
            .field("onShift", &Gear::onShift);
    }
};

struct Gearbox {
    // This name appears in messages about the record, for example: unknown field "nme" of Gearbox.
    static constexpr const char* recordName = "Gearbox";
    std::string name;
    // One Gear held directly and others in a list let tests reach fields and events at both kinds
    // of nesting.
    Gear first;
    std::vector<Gear> rest;
    static void reflect(TypeInfo<Gearbox>& t) {
        t.field("name", &Gearbox::name).field("first", &Gearbox::first).field("rest", &Gearbox::rest);
    }
};

class TestClip : public Asset {
public:
    // The static constant gives the type name without an instance, while the virtual function
    // gives the actual type of an asset held through its base class. Loaders are registered under
    // the same string.
    static constexpr const char* kAssetType = "TestClip";
    const char* assetType() const override { return kAssetType; }
};

// A second asset type, needed to show that a field for a TestClip refuses something else
// registered under the requested path.
class TestMaterial : public Asset {
public:
    static constexpr const char* kAssetType = "TestMaterial";
    const char* assetType() const override { return kAssetType; }
};

// Records the order of lifecycle calls of every probe, with what its fields held at awake.
inline std::vector<std::string>& lifecycle() {
    // A static inside an inline function is one object for the whole program, whichever source
    // file calls it. It keeps its contents from test to test until it is cleared.
    static std::vector<std::string> log;
    return log;
}

class Marker : public Behaviour {
public:
    int id = 0;
    Ref<GameObject> marked;   // not reflected: set by the operation
    void Mark(GameObject* g) { marked = g; }
    static void reflect(TypeInfo<Marker>& t) { t.field("id", &Marker::id).method("Mark", &Marker::Mark); }
};

// Adds no fields or operations, so whatever works on it by name must come from Marker. Event tests
// use it to check that a call naming the base class finds the derived component.
class SpecialMarker : public Marker {
public:
    static void reflect(TypeInfo<SpecialMarker>&) {}
};

class Everything : public Behaviour {
public:
    bool flag = false;
    // Several defaults are not zero, so a field that was left alone can be told from one that was
    // set to zero.
    int count = 3;
    float speed = 2.5f;
    std::string label = "default";
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat rot{1, 0, 0, 0};
    Color tint = Color::white();
    Mode mode = Mode::Off;
    Ref<GameObject> target;
    Ref<Marker> marker;
    // A plain pointer beside the Ref fields covers the other way to hold a reference. Unlike a
    // Ref, it does not become null when its target is destroyed.
    Transform* spawn = nullptr;
    Ref<GameObject> templ;
    std::shared_ptr<TestClip> clip;
    std::vector<std::shared_ptr<TestClip>> clips;
    std::vector<int> numbers;
    std::vector<std::string> names;
    std::vector<Ref<GameObject>> targets;
    std::vector<Mode> modes;
    Gearbox box;
    std::vector<Gear> gears;
    SceneEvent onClick;
    AnimationCurve curve;

    int hits = 0;   // not reflected: shows scene events reached the operation
    // Adds its argument, while Ping adds one, so the total tells which calls ran and with what
    // values.
    void Hit(int n) { hits += n; }
    void Ping() { ++hits; }

    static void reflect(TypeInfo<Everything>& t) {
        t.field("flag", &Everything::flag)
            .field("count", &Everything::count)
            .field("speed", &Everything::speed)
            .field("label", &Everything::label)
            .field("v2", &Everything::v2)
            .field("v3", &Everything::v3)
            .field("v4", &Everything::v4)
            .field("rot", &Everything::rot)
            .field("tint", &Everything::tint)
            .field("mode", &Everything::mode)
            .field("target", &Everything::target)
            .field("marker", &Everything::marker)
            .field("spawn", &Everything::spawn)
            .field("templ", &Everything::templ)
            .field("clip", &Everything::clip)
            .field("clips", &Everything::clips)
            .field("numbers", &Everything::numbers)
            .field("names", &Everything::names)
            .field("targets", &Everything::targets)
            .field("modes", &Everything::modes)
            .field("box", &Everything::box)
            .field("gears", &Everything::gears)
            .field("onClick", &Everything::onClick)
            .field("curve", &Everything::curve)
            .method("Hit", &Everything::Hit)
            .method("Ping", &Everything::Ping);
    }
};

// Notes awake/onEnable with the state its fields were in at that moment.
class Probe : public Behaviour {
public:
    int value = 0;
    Ref<GameObject> other;
    void Poke() { ++value; }
    static void reflect(TypeInfo<Probe>& t) {
        t.field("value", &Probe::value).field("other", &Probe::other).method("Poke", &Probe::Poke);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }

private:
    // Builds one line such as "Car:awake value=3 other=Wheel running=1". An unset reference is
    // written as "null", and running is 0 when the object has no scene.
    void note(const char* what) {
        lifecycle().push_back(gameObject().name() + ":" + what + " value=" + std::to_string(value) +
                              " other=" + (other ? other->name() : std::string("null")) +
                              " running=" + (gameObject().scene() && gameObject().scene()->isRunning() ? "1" : "0"));
    }
};

// Not registered: the writer leaves it out.
class Unregistered : public Component {};

inline void registerTestTypes() {
    // The numbers must match the enumerators of Mode, including the jump to 7.
    reflectEnum<Mode>({{"Off", 0}, {"Slow", 1}, {"Fast", 7}});
    // Marker is registered before SpecialMarker, which names it as its base. The fixture calls
    // this function for each test, so registration is repeated within one process.
    Reflection::registerClass<Marker, Behaviour>("Marker");
    Reflection::registerClass<SpecialMarker, Marker>("SpecialMarker");
    Reflection::registerClass<Everything, Behaviour>("Everything");
    Reflection::registerClass<Probe, Behaviour>("Probe");
}

class TempDir {
public:
    TempDir() {
        // Seeded once per process and then advanced, so two folders alive at the same time get
        // different names.
        static std::mt19937_64 rng(std::random_device{}());
        path_ = std::filesystem::temp_directory_path() / ("skyramp_io_" + std::to_string(rng()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec. A filesystem exception
        // leaving a destructor would end the whole test run.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& rel) const { return (path_ / rel).string(); }
    std::string write(const std::string& rel, const std::string& text) const {
        const auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps the bytes as given, with no newline translation. The temporary stream
        // closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects warnings and errors while it lives (and keeps them off stderr).
class LogCatcher {
public:
    LogCatcher() {
        // The sink captures this, so it must be replaced before the catcher dies. Nested catchers
        // have to end in reverse order to restore the right sink, which scoping ensures. Messages
        // below Warning are dropped, not passed on.
        previous_ = Log::setSink([this](LogLevel level, std::string_view msg) {
            if (level >= LogLevel::Warning) lines.emplace_back(msg);
        });
    }
    ~LogCatcher() { Log::setSink(previous_); }
    bool contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

// One engine per test, the test types registered and a clean asset registry.
class IoTest : public ::testing::Test {
protected:
    IoTest() {
        // Members are constructed before this body runs, so the engine already exists when the
        // types are registered.
        registerTestTypes();
        Assets::clear();
        lifecycle().clear();
    }
    ~IoTest() override { Assets::clear(); }

    Engine eng;
    TempDir dir;
};

} // namespace iotest
