// Reading and writing scene files: every field kind round trips, hand-written files resolve forward and
// component references, omitted values keep defaults, and the writer's special cases.
#include "io_test_support.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

using namespace iotest;

namespace {

// The objects of a file built into the (never running) template scene.
GameObject* rootNamed(const Scene& s, const std::string& name) {
    // Only roots are searched, in root order, so the first of several roots with one name wins;
    // tests reach children through child(i).
    for (GameObject* g : s.rootObjects())
        if (g->name() == name) return g;
    return nullptr;
}

// Each test builds its source objects in the active scene and loads into templateScene(), so both
// sets exist side by side and a reference that still points at an original can be told from one
// that was resolved anew.
class SceneFileTest : public IoTest {
protected:
    // A scene in code using every field kind, including references across roots and into children.
    void buildRichScene() {
        // Assets are written by path, so both clips are registered before the scene uses them; a
        // clip without a path comes out as null, as the writer test shows.
        auto clip = std::make_shared<TestClip>();
        Assets::add("Sounds/click", clip);
        auto horn = std::make_shared<TestClip>();
        Assets::add("Sounds/horn", horn);

        GameObject* canvas = GameObject::create("Canvas");
        canvas->setTag("UI");
        canvas->setLayer(5);
        // 0.1f has no exact binary form, and the loaded position is compared with ==, so the text
        // has to carry enough digits to give back the same float.
        canvas->transform().setLocalPosition({1.5f, -2, 0.1f});
        canvas->transform().setLocalEulerAngles({10, 90, 30});
        canvas->transform().setLocalScale({2, 2, 0.5f});
        GameObject* panel = GameObject::create("Panel", &canvas->transform());
        // Panel is inactive while Button below it stays active itself, so the file has to keep
        // each object's own flag and still write the children of an inactive object.
        panel->setActive(false);
        GameObject* button = GameObject::create("Button", &panel->transform());
        auto* marker = button->addComponent<SpecialMarker>();
        marker->id = 42;
        marker->setEnabled(false);
        // Spawn is a second root, which makes every reference from Canvas to it one that crosses
        // roots.
        GameObject* spawn = GameObject::create("Spawn");

        auto* e = canvas->addComponent<Everything>();
        e->flag = true;
        e->count = -17;
        e->speed = 0.1f;
        // Non-ASCII letters, quotes and a line break in one string cover both the escaping and the
        // unescaping of text.
        e->label = "Grüße \"quoted\"\n";
        e->v2 = {1, 2};
        e->v3 = {0.25f, -3, 1e-3f};
        e->v4 = {1, 2, 3, 4};
        // Four components of size 0.5 have squares adding up to 4 * 0.25 = 1, so this is a unit
        // quaternion with one negative component.
        e->rot = glm::normalize(Quat(0.5f, 0.5f, -0.5f, 0.5f));
        e->tint = {0.2f, 0.4f, 0.6f, 0.8f};
        e->mode = Mode::Fast;
        e->target = button;
        e->marker = marker;
        e->spawn = &spawn->transform();
        e->clip = clip;
        // The null sits between two clips, so dropping it instead of writing it would shift the
        // last entry and change the size from 3 to 2.
        e->clips = {horn, nullptr, clip};
        e->numbers = {1, -2, 3};
        e->names = {"a", "", "c"};
        e->targets = {spawn, nullptr, canvas};
        e->modes = {Mode::Slow, Mode::Fast};
        e->box.name = "main";
        // The fourth value is the shaft reference and the fifth the marks list. The event starts
        // empty and gets its call on the next line, so an event nested in a struct inside another
        // struct is covered.
        e->box.first = {3, 0.5f, Mode::Slow, panel, {1, 2}, {}};
        e->box.first.onShift.calls.push_back({Ref<Object>(button), "", "setActive", Value(true)});
        e->box.rest = {{4, 1.25f, Mode::Fast, spawn, {}, {}}, {5, 2, Mode::Off, nullptr, {9}, {}}};
        e->gears = {{6, 3.5f, Mode::Off, button, {}, {}}};
        // The calls differ in how they name their receiver: an object plus a component name, a
        // component directly with an empty name, and an object with an empty name for an operation
        // of the object itself.
        e->onClick.calls.push_back({Ref<Object>(canvas), "Everything", "Hit", Value(2)});
        e->onClick.calls.push_back({Ref<Object>(e), "", "Ping", Value()});
        e->onClick.calls.push_back({Ref<Object>(button), "", "setActive", Value(false)});
        // SpecialMarker's operations are its base's: the call names the base class and its operation.
        e->onClick.calls.push_back({Ref<Object>(button), "Marker", "Mark", Value(Ref<Object>(spawn))});
        // easeInOut supplies two keys, so the one pushed next is the third and is checked as
        // keys[2].
        e->curve = AnimationCurve::easeInOut(0, 0, 1, 1);
        e->curve.keys.push_back({2, 0.5f, -1, 0.25f});

        spawn->addComponent<Probe>()->value = 7;
    }
};

TEST_F(SceneFileTest, EveryFieldKindRoundTripsToIdenticalText) {
    buildRichScene();
    // The first text is taken from the scene built in code, the second from the scene loaded out
    // of that text. Equality covers every written field at once, but it can't show a value that
    // both passes leave out, so the checks below look at the loaded objects themselves.
    const std::string first = writeSceneText(SceneManager::activeScene());

    // An empty string means success. The check is an ASSERT because everything after it
    // dereferences loaded objects.
    ASSERT_EQ(loadSceneTextInto(templateScene(), first, "rich.json"), "");
    Scene& loaded = templateScene();
    const std::string second = writeSceneText(loaded);
    EXPECT_EQ(first, second);

    GameObject* canvas = rootNamed(loaded, "Canvas");
    GameObject* spawn = rootNamed(loaded, "Spawn");
    ASSERT_TRUE(canvas && spawn);
    GameObject* panel = &canvas->transform().child(0)->gameObject();
    GameObject* button = &panel->transform().child(0)->gameObject();
    EXPECT_EQ(canvas->tag(), "UI");
    EXPECT_EQ(canvas->layer(), 5);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(canvas->transform().localPosition(), Vec3(1.5f, -2, 0.1f));
    EXPECT_EQ(canvas->transform().localScale(), Vec3(2, 2, 0.5f));
    // Rotations are compared by the angle between them, since different Euler triples can describe
    // the same rotation.
    EXPECT_LT(quatAngle(canvas->transform().localRotation(), quatFromEuler({10, 90, 30})), 0.01f);

    auto* e = canvas->getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, -17);
    EXPECT_EQ(e->speed, 0.1f);
    EXPECT_EQ(e->label, "Grüße \"quoted\"\n");
    EXPECT_EQ(e->v3, Vec3(0.25f, -3, 1e-3f));
    EXPECT_EQ(e->tint, Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(e->mode, Mode::Fast);
    // References point at the loaded objects, not the originals.
    EXPECT_EQ(e->target.get(), button);
    // Asking for SpecialMarker, not Marker, proves that the component came back as its derived
    // type.
    auto* marker = button->getComponent<SpecialMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(e->marker.get(), marker);
    EXPECT_EQ(marker->id, 42);
    EXPECT_FALSE(marker->enabled());
    EXPECT_EQ(e->spawn, &spawn->transform());
    // A clip isn't copied by loading: the path leads back to the very asset registered in
    // buildRichScene().
    EXPECT_EQ(e->clip, Assets::find("Sounds/click"));
    ASSERT_EQ(e->clips.size(), 3u);
    EXPECT_EQ(e->clips[0], Assets::find("Sounds/horn"));
    EXPECT_EQ(e->clips[1], nullptr);
    EXPECT_EQ(e->targets[0].get(), spawn);
    EXPECT_EQ(e->targets[1].get(), nullptr);
    EXPECT_EQ(e->targets[2].get(), canvas);
    EXPECT_EQ(e->modes, (std::vector<Mode>{Mode::Slow, Mode::Fast}));
    EXPECT_EQ(e->box.first.shaft.get(), panel);
    ASSERT_EQ(e->box.first.onShift.calls.size(), 1u);
    EXPECT_EQ(e->box.first.onShift.calls[0].target.get(), button);
    ASSERT_EQ(e->box.rest.size(), 2u);
    EXPECT_EQ(e->box.rest[0].shaft.get(), spawn);
    EXPECT_EQ(e->box.rest[1].marks, std::vector<int>{9});
    ASSERT_EQ(e->gears.size(), 1u);
    EXPECT_EQ(e->gears[0].shaft.get(), button);
    ASSERT_EQ(e->onClick.calls.size(), 4u);
    EXPECT_EQ(e->onClick.calls[0].target.get(), canvas);
    EXPECT_EQ(e->onClick.calls[0].component, "Everything");
    EXPECT_EQ(e->onClick.calls[1].target.get(), e);
    // Index 3 is the Mark call, whose argument is itself an object reference and has to be
    // resolved like a field.
    EXPECT_EQ(e->onClick.calls[3].arg.asObject(), spawn);
    ASSERT_EQ(e->curve.keys.size(), 3u);
    EXPECT_EQ(e->curve.keys[2].outTangent, 0.25f);
    EXPECT_EQ(spawn->getComponent<Probe>()->value, 7);
}

TEST_F(SceneFileTest, EnumsAreWrittenByNameAndNumbersOutsideTheNamesSurvive) {
    GameObject* g = GameObject::create("G");
    auto* e = g->addComponent<Everything>();
    e->mode = Mode::Slow;
    // Mode(3) matches none of the enum's names, so it is written as a bare number beside the
    // quoted name: ["Fast", 3]. Reading has to accept both forms within one list.
    e->modes = {Mode::Fast, Mode(3)};
    const std::string text = writeSceneText(SceneManager::activeScene());
    EXPECT_NE(text.find("\"mode\": \"Slow\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"modes\": [\"Fast\", 3]"), std::string::npos) << text;
    ASSERT_EQ(loadSceneTextInto(templateScene(), text, "enums.json"), "");
    auto* back = rootNamed(templateScene(), "G")->getComponent<Everything>();
    EXPECT_EQ(back->mode, Mode::Slow);
    EXPECT_EQ(back->modes, (std::vector<Mode>{Mode::Fast, Mode(3)}));
}

TEST_F(SceneFileTest, RotationsRoundTripToIdenticalText) {
    // The fixed seed repeats the same angles on every run, so a failure can be reproduced.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> angle(-720, 720);
    // Pitch near ±90° is where Euler angles are ill-conditioned.
    std::uniform_real_distribution<float> steep(78, 89.5f);
    for (int i = 0; i < 400; ++i) {
        GameObject* g = GameObject::create("R" + std::to_string(i));
        // Odd i draws pitch from the full range. Even i draws a steep one, positive when i % 4 is
        // 2 and negative when it is 0: i = 2 gives +78 to +89.5, i = 4 gives -78 to -89.5. That
        // makes 100 steep objects of each sign.
        const float pitch = i % 2 ? angle(rng) : (i % 4 ? 1.0f : -1.0f) * steep(rng);
        g->transform().setLocalEulerAngles({pitch, angle(rng), angle(rng)});
        g->addComponent<Everything>()->rot = quatFromEuler({angle(rng), angle(rng), angle(rng)});
    }
    // These are the exact poles, a half turn and no rotation at all, which random draws would
    // hardly hit. The objects share one name, which does no harm as nothing refers to them.
    for (Vec3 e : {Vec3(90, 30, 0), Vec3(-90, 0, 45), Vec3(0, 180, 0), Vec3(0, 0, 0)})
        GameObject::create("Edge")->transform().setLocalEulerAngles(e);
    const std::string first = writeSceneText(SceneManager::activeScene());
    ASSERT_EQ(loadSceneTextInto(templateScene(), first, "rot.json"), "");
    // Comparing text is stricter than comparing angles: a change in the last written digit of a
    // single angle fails the test.
    EXPECT_EQ(writeSceneText(templateScene()), first);
}

TEST_F(SceneFileTest, HandWrittenFileResolvesForwardAndComponentReferencesAndKeepsDefaults) {
    // Menu comes before World, so its references name objects that appear later in the file. They
    // can resolve only if lookup waits until the objects of all roots exist.
    const std::string text = R"({"objects": [
      {"name": "Menu", "components": [{"type": "Everything", "fields": {
          "target": {"ref": "World/Car/Wheel"},
          "marker": {"ref": "World/Car", "component": "Marker"},
          "spawn": {"ref": "World/Car"},
          "targets": [{"ref": "World"}, null, {"ref": "Menu"}],
          "box": {"first": {"shaft": {"ref": "World/Car/Wheel"}}},
          "onClick": [{"target": {"ref": "Menu", "component": "Everything"}, "method": "Ping"},
                      {"target": {"ref": "Menu"}, "component": "Everything", "method": "Hit", "arg": 4}],
          "tint": [1, 0, 0],
          "speed": 4
      }}]},
      {"name": "World", "children": [
        {"name": "Car", "components": [{"type": "SpecialMarker", "fields": {"id": 9}}],
         "children": [{"name": "Wheel"}, {"name": "Wheel", "tag": "Second"}]}
      ]}
    ]})";
    ASSERT_EQ(loadSceneTextInto(templateScene(), text, "hand.json"), "");
    GameObject* menu = rootNamed(templateScene(), "Menu");
    GameObject* world = rootNamed(templateScene(), "World");
    ASSERT_TRUE(menu && world);
    GameObject* car = &world->transform().child(0)->gameObject();
    GameObject* firstWheel = &car->transform().child(0)->gameObject();

    auto* e = menu->getComponent<Everything>();
    EXPECT_EQ(e->target.get(), firstWheel);   // repeated sibling names: the first one
    EXPECT_EQ(e->marker.get(), car->getComponent<SpecialMarker>());   // a derived class counts
    EXPECT_EQ(e->spawn, &car->transform());   // an object where a component is wanted: its first of that type
    EXPECT_EQ(e->targets[0].get(), world);
    EXPECT_EQ(e->box.first.shaft.get(), firstWheel);
    // Three numbers are enough for a colour; the missing alpha becomes 1.
    EXPECT_EQ(e->tint, Color(1, 0, 0, 1));
    // The file holds the integer 4, which a float field has to accept.
    EXPECT_EQ(e->speed, 4.0f);
    // Omitted fields and object keys keep their defaults.
    EXPECT_EQ(e->count, 3);
    EXPECT_EQ(e->label, "default");
    EXPECT_TRUE(e->enabled());
    EXPECT_EQ(menu->tag(), "Untagged");
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_EQ(menu->transform().localScale(), Vec3(1));
    // A path can't reach the second Wheel, because "World/Car/Wheel" stops at the first, so it is
    // fetched by child index.
    EXPECT_EQ(car->transform().child(1)->gameObject().tag(), "Second");

    // The loaded scene events call the loaded objects.
    ASSERT_EQ(e->onClick.calls.size(), 2u);
    EXPECT_EQ(e->onClick.calls[0].target.get(), e);
    e->onClick.invoke();
    // The 5 is the joint result of both calls, Ping and Hit with its argument of 4.
    EXPECT_EQ(e->hits, 5);
}

TEST_F(SceneFileTest, WriterMarksWhatCannotBeWrittenAndWarns) {
    // Outside is a root of its own and not below Car, so no path within the prefab can name it.
    GameObject* outside = GameObject::create("Outside");
    GameObject* root = GameObject::create("Car");
    // Both children have the path "Car/Twin", which on reading means the first. A reference to b
    // therefore can't be expressed exactly.
    GameObject* a = GameObject::create("Twin", &root->transform());
    GameObject* b = GameObject::create("Twin", &root->transform());
    root->addComponent<Unregistered>();
    auto* e = root->addComponent<Everything>();
    e->target = outside;
    e->targets = {a, b};
    e->clip = std::make_shared<TestClip>();   // made in code: no path
    // JSON has no spelling for NaN, so the writer puts 0.0 in its place and warns.
    e->speed = std::nanf("");

    // The catcher has to exist before the write, as the warnings are logged while the text is
    // produced.
    LogCatcher log;
    const std::string text = writePrefabText(*root);
    EXPECT_NE(text.find("\"target\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"clip\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"speed\": 0.0"), std::string::npos) << text;
    // An unregistered component leaves no trace in the text, not even its type name; only the log
    // tells of it.
    EXPECT_EQ(text.find("Unregistered"), std::string::npos);
    EXPECT_TRUE(log.contains("Car: Everything.target: Outside is outside the written objects"));
    EXPECT_TRUE(log.contains("Car: Everything.targets: \"Car/Twin\" names an earlier object"));
    EXPECT_TRUE(log.contains("no path"));
    EXPECT_TRUE(log.contains("not a finite number"));
    EXPECT_TRUE(log.contains("is not registered and is left out"));

    // Still a valid prefab file.
    std::string err;
    auto parsed = parseSceneText(text, "car.json");
    ASSERT_TRUE(parsed.data) << parsed.error;
    GameObject* copy = buildPrefab(*parsed.data, templateScene(), err);
    ASSERT_NE(copy, nullptr) << err;
    // targets[1] was b, the second twin, but comes back as child(0), the first. This is the loss
    // the warning about an earlier object announces.
    EXPECT_EQ(copy->getComponent<Everything>()->targets[1].get(), &copy->transform().child(0)->gameObject());
}

TEST_F(SceneFileTest, APrefabBelowOtherObjectsIsWrittenFromItsOwnRoot) {
    GameObject* world = GameObject::create("World");
    GameObject* car = GameObject::create("Car", &world->transform());
    GameObject* wheel = GameObject::create("Wheel", &car->transform());
    // The wheel's full path in the scene is World/Car/Wheel, but the prefab file starts at Car, so
    // the reference has to be shortened to Car/Wheel.
    car->addComponent<Everything>()->target = wheel;
    const std::string text = writePrefabText(*car);
    EXPECT_NE(text.find("{\"ref\": \"Car/Wheel\"}"), std::string::npos) << text;
    EXPECT_EQ(text.find("World"), std::string::npos);
}

TEST_F(SceneFileTest, SaveReplacesTheFileWholeAndReportsFailures) {
    GameObject::create("One")->addComponent<Marker>()->id = 1;
    const std::string path = dir.file("scenes/Menu.json");
    ASSERT_EQ(saveScene(SceneManager::activeScene(), path), "");
    EXPECT_EQ(readFile(path), writeSceneText(SceneManager::activeScene()));
    // A finished save may leave no ".tmp" file next to the target.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(loadSceneFileInto(templateScene(), path), "");
    EXPECT_NE(rootNamed(templateScene(), "One"), nullptr);

    // A folder where the file should go: refused, nothing else touched.
    std::filesystem::create_directories(dir.file("blocked.json"));
    // A folder can't be replaced by a file, so the save has to fail with a message that names the
    // path, and the folder has to survive.
    const std::string err = savePrefab(*rootNamed(SceneManager::activeScene(), "One"), dir.file("blocked.json"));
    EXPECT_NE(err.find("blocked.json"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("blocked.json")));
}

TEST_F(SceneFileTest, BuildingIntoARunningSceneIsRefused) {
    // The root count is taken first, to prove that the refusal comes before any object of the file
    // is added.
    const size_t before = SceneManager::activeScene().rootObjects().size();
    const std::string err = loadSceneTextInto(SceneManager::activeScene(),
                                              R"({"objects": [{"name": "A"}]})", "live.json");
    EXPECT_NE(err.find("live.json: cannot build into the running scene"), std::string::npos) << err;
    EXPECT_EQ(SceneManager::activeScene().rootObjects().size(), before);
}

TEST_F(SceneFileTest, AnEmptySceneRoundTrips) {
    const std::string text = writeSceneText(SceneManager::activeScene());
    // The whole text is compared, including the line break at the end, so a change to the layout
    // of an empty list shows up here.
    EXPECT_EQ(text, "{\n  \"objects\": []\n}\n");
    auto parsed = parseSceneText(text, "empty.json");
    ASSERT_TRUE(parsed.data) << parsed.error;
    EXPECT_EQ(sceneRootCount(*parsed.data), 0u);
}

} // namespace
