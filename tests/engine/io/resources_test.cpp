// Prefab templates by path (content folder and extra sources), and the asset registry.
#include "io_test_support.hpp"

#include <map>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

using namespace iotest;

namespace {

// One step at 60 frames per second, about 0.0167 seconds.
constexpr float kFrame = 1.0f / 60;

// The Probe refers to a child of its own tree by path, so a copy has to redirect that reference to
// its own wheel. The value 3 and the wheel's position make copied data recognisable.
const char* kCar = R"({"objects": [{"name": "Car", "components": [
    {"type": "Probe", "fields": {"value": 3, "other": {"ref": "Car/Wheel"}}}],
    "children": [{"name": "Wheel", "transform": {"localPosition": [1, 0, 2]}}]}]})";

// An extra source backed by a map, counting its reads.
class MapSource : public ResourceSource {
public:
    // The transparent comparator std::less<> lets find take a string_view without first building a
    // std::string.
    std::map<std::string, std::string, std::less<>> files;
    int reads = 0;
    std::optional<std::string> read(std::string_view path) override {
        // Misses are counted as well, so an unchanged counter means the source was not asked at
        // all.
        ++reads;
        auto it = files.find(path);
        // An empty result means that the source does not have the path. A failure to read is
        // reported by throwing, as FailingSource does.
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::string describe() const override { return "prefabs_bundle"; }
};

// A source whose archive is damaged.
class FailingSource : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view) override { throw std::runtime_error("bad zip entry"); }
    std::string describe() const override { return "damaged_pack"; }
};

class ResourcesTest : public IoTest {
protected:
    // The base fixture has been constructed by now, so dir exists and can serve as the content
    // folder.
    ResourcesTest() { Resources::setRoot(dir.path().string()); }
};

TEST_F(ResourcesTest, ATemplateNeverRunsAndItsCopiesWakeWithTheirFields) {
    dir.write("Vehicles/3.json", kCar);
    GameObject* templ = Resources::load("Vehicles/3");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->scene(), &templateScene());
    EXPECT_FALSE(templ->activeInHierarchy());
    // Stepping a frame gives the engine its chance to wake the Probe. The lifecycle list must
    // still be empty afterwards.
    eng.step(kFrame);
    EXPECT_TRUE(lifecycle().empty()) << "a template woke";
    // Pointer equality shows that the second load returned the cached template and did not build
    // another one.
    EXPECT_EQ(Resources::load("Vehicles/3"), templ) << "cached by path";
    EXPECT_EQ(Resources::templatePath(*templ), "Vehicles/3");
    EXPECT_TRUE(Resources::exists("Vehicles/3"));

    GameObject* car = instantiate(*templ);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->scene(), &SceneManager::activeScene());
    // Comparing the whole list also proves what did not happen: start is missing because no frame
    // has been stepped since the copy was made. Both lines already hold value=3 and other=Wheel,
    // so the fields were filled before awake ran.
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Car:awake value=3 other=Wheel running=1",
                                                     "Car:onEnable value=3 other=Wheel running=1"}));
    // The copy's reference into its own tree points at the copy's wheel.
    EXPECT_EQ(car->getComponent<Probe>()->other.get(), &car->transform().child(0)->gameObject());
    EXPECT_EQ(car->transform().child(0)->localPosition(), Vec3(1, 0, 2));
    // A copy is an ordinary object and no longer stands for the prefab path, so the result is
    // empty.
    EXPECT_EQ(Resources::templatePath(*car), "");

    // The Ref is taken before the cache is cleared because clearing destroys the template. The raw
    // pointer templ dangles from then on, while the Ref turns null and can still be tested.
    Ref<GameObject> old(templ);
    Resources::clearCache();
    EXPECT_FALSE(old);
    GameObject* fresh = Resources::load("Vehicles/3");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->instanceId(), car->instanceId());
}

TEST_F(ResourcesTest, MissingBadAndMalformedPathsAreLoggedWithThePath) {
    dir.write("Vehicles/bad.json", R"({"objects": [{"name": "Car", "components": [{"type": "Probe", "fields": {"value": "x"}}]}]})");
    dir.write("Vehicles/two.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    // The exists flag is about the file and not its contents: "Vehicles/bad" is present although
    // loading it fails. It defaults to false, so the missing and malformed paths leave it out.
    struct Case {
        std::string path, expected;
        bool exists = false;
    };
    // Expected texts are fragments, matched anywhere in the logged line. The rows cover a missing
    // file, a wrong field value, two roots, and paths refused for their form: a parent step, a
    // leading slash, an empty segment and an empty string.
    const std::vector<Case> cases = {
        {"Vehicles/9", "Resources: cannot load \"Vehicles/9\": no such prefab (no file " +
                           (dir.path() / "Vehicles/9.json").string()},
        {"Vehicles/bad", (dir.path() / "Vehicles/bad.json").string() + ": Car: Probe.value: expected int, got string", true},
        {"Vehicles/two", "a prefab has exactly one root object, found 2", true},
        {"../secrets", "\"../secrets\" is not a resource path"},
        {"/etc/passwd", "\"/etc/passwd\" is not a resource path"},
        {"Vehicles//3", "is not a resource path"},
        {"", "an empty resource path"},
    };
    // Taken once before the loop, so an object left over from one of the failed loads would show
    // at the end.
    const size_t objects = eng.objectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCatcher log;
        EXPECT_EQ(Resources::load(c.path), nullptr);
        // Must be fatal, since the next check indexes lines[0]. It also demands one message per
        // failure and not a chain of them.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.expected), std::string::npos) << log.lines[0];
        EXPECT_EQ(Resources::exists(c.path), c.exists);
    }
    EXPECT_EQ(eng.objectCount(), objects);
    EXPECT_TRUE(templateScene().rootObjects().empty());
}

TEST_F(ResourcesTest, ScenesReferToTemplatesAndWriteThemBackAsPrefabs) {
    dir.write("Vehicles/3.json", kCar);
    const std::string text = R"({"objects": [{"name": "Garage", "components": [{"type": "Everything", "fields": {
        "templ": {"prefab": "Vehicles/3"},
        "marker": null,
        "onClick": [{"target": {"prefab": "Vehicles/3", "component": "Probe"}, "method": "Poke"}]}}]}]})";
    // Parsing yields data but no objects. Prefab references become pointers in buildScene below.
    auto parsed = parseSceneText(text, "garage.json");
    ASSERT_TRUE(parsed.data) << parsed.error;
    // Built in a tool's own staging scene, so the written text holds only this file's objects.
    Scene staging("garage", false);
    // An empty string means success; otherwise it holds the error message.
    ASSERT_EQ(buildScene(*parsed.data, staging), "");
    auto* e = staging.findPath("Garage")->getComponent<Everything>();
    // The field points at the cached template itself, not at a copy, so loading the same path
    // returns an equal pointer.
    EXPECT_EQ(e->templ.get(), Resources::load("Vehicles/3"));
    // With "component" given, the event target is that component on the template and not the
    // template object.
    EXPECT_EQ(e->onClick.calls[0].target.get(), Resources::load("Vehicles/3")->getComponent<Probe>());

    const std::string written = writeSceneText(staging);
    // Pointers into a template must be saved as the prefab's path, because the template is not
    // among the objects of the written scene.
    EXPECT_NE(written.find(R"("templ": {"prefab": "Vehicles/3"})"), std::string::npos) << written;
    EXPECT_NE(written.find(R"({"prefab": "Vehicles/3", "component": "Probe"})"), std::string::npos) << written;
    // Loops over a copy of the root list, since destroying an object changes the list being
    // walked.
    for (GameObject* g : std::vector<GameObject*>(staging.rootObjects())) destroyImmediate(g);
}

TEST_F(ResourcesTest, PrefabsReferringToEachOtherInACycleAreRefused) {
    dir.write("A.json", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"templ": {"prefab": "B"}}}]}]})");
    dir.write("B.json", R"({"objects": [{"name": "B", "components": [{"type": "Everything", "fields": {"templ": {"prefab": "A"}}}]}]})");
    dir.write("Self.json", R"({"objects": [{"name": "S", "components": [{"type": "Everything", "fields": {"templ": {"prefab": "Self"}}}]}]})");
    std::string err;
    // Loading A needs B for its templ field, and B needs A, which is still being loaded. The
    // message gives the chain in that order, ending with the repeated name.
    EXPECT_EQ(Resources::load("A", err), nullptr);
    EXPECT_NE(err.find("prefab \"A\" refers back to itself (A → B → A)"), std::string::npos) << err;
    EXPECT_EQ(Resources::load("Self", err), nullptr);
    EXPECT_NE(err.find("refers back to itself (Self → Self)"), std::string::npos) << err;
    // The prefabs that were begun before the cycle was found must not stay behind in the template
    // scene.
    EXPECT_TRUE(templateScene().rootObjects().empty());
}

TEST_F(ResourcesTest, ExtraSourcesComeAfterTheContentFolderAndCanBeRemoved) {
    dir.write("Levels/Jungle/20.json", kCar);
    auto pack = std::make_shared<MapSource>();
    // The same path exists in the content folder under the object name "Car", so the name of the
    // loaded object tells which place answered.
    pack->files["Levels/Jungle/20"] = R"({"objects": [{"name": "FromPack"}]})";
    pack->files["27"] = R"({"objects": [{"name": "Track27"}]})";
    pack->files["broken"] = R"({"objects": [{"name": "X", "layer": -1}]})";
    Resources::addSource(pack);

    EXPECT_EQ(Resources::load("Levels/Jungle/20")->name(), "Car");   // installed content wins
    EXPECT_TRUE(Resources::exists("27"));
    GameObject* byPath = Resources::load("27");
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->name(), "Track27");

    // Asks this one source directly, without going through the content folder and the list of
    // added sources.
    GameObject* byName = Resources::loadFromSource(*pack, "27");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->name(), "Track27");
    const int reads = pack->reads;
    EXPECT_EQ(Resources::loadFromSource(*pack, "27"), byName) << "cached per source";
    // The unchanged count proves that the second call was served from the cache.
    EXPECT_EQ(pack->reads, reads);

    LogCatcher log;
    EXPECT_EQ(Resources::loadFromSource(*pack, "28"), nullptr);
    // The quoted source name comes from describe().
    EXPECT_TRUE(log.contains("cannot load \"28\" from prefabs_bundle: prefabs_bundle has no \"28\""));
    EXPECT_EQ(Resources::loadFromSource(*pack, "broken"), nullptr);
    // For a prefab from a source, the source name and path stand where a file name would, followed
    // by the object and the field.
    EXPECT_TRUE(log.contains("prefabs_bundle:broken: X: layer: expected an integer 0..31, got -1"));

    // A source that fails reports it as a load error.
    auto damaged = std::make_shared<FailingSource>();
    Resources::addSource(damaged);
    // Neither the content folder nor the pack has this path, so the lookup goes on to the damaged
    // source, whose exception must become a null result and a logged message.
    EXPECT_EQ(Resources::load("Levels/Jungle/99"), nullptr);
    EXPECT_TRUE(log.contains("damaged_pack failed to read \"Levels/Jungle/99\": bad zip entry"));
    // The throwing source must not let its exception out of exists either; the answer is just
    // false.
    EXPECT_FALSE(Resources::exists("Levels/Jungle/99"));
    Resources::removeSource(*damaged);

    // Removing the pack forgets what came from it, not the installed templates.
    Ref<GameObject> fromPack(byPath), fromPackByName(byName);
    GameObject* installed = Resources::load("Levels/Jungle/20");
    // Both templates taken from the pack are destroyed here, whether they were loaded by path or
    // through loadFromSource. Only the Refs made above may be tested afterwards, as byPath and
    // byName now dangle.
    Resources::removeSource(*pack);
    EXPECT_FALSE(fromPack);
    EXPECT_FALSE(fromPackByName);
    EXPECT_EQ(Resources::load("Levels/Jungle/20"), installed);
    EXPECT_FALSE(Resources::exists("27"));
}

TEST_F(ResourcesTest, ChangingTheRootForgetsTemplatesOfTheOldFolder) {
    TempDir other;
    dir.write("V.json", R"({"objects": [{"name": "Old"}]})");
    other.write("V.json", R"({"objects": [{"name": "New"}]})");
    EXPECT_EQ(Resources::load("V")->name(), "Old");
    // Both folders hold V.json, and templates are cached by path. If the cache were kept, the next
    // load would return "Old" again.
    Resources::setRoot(other.path().string());
    EXPECT_EQ(Resources::root(), other.path().string());
    EXPECT_EQ(Resources::load("V")->name(), "New");
}

// ---- assets ----------------------------------------------------------------------------------

class AssetsTest : public IoTest {
protected:
    // The path is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    std::string oneClip(const std::string& path) {
        return R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"clip": {"asset": ")" +
               path + R"("}}}]}]})";
    }
    // Loads the text into a scene of its own and returns the clip found on A. On failure it
    // returns null with the message in err; on success err is empty.
    std::shared_ptr<TestClip> loadedClip(const std::string& text, std::string& err) {
        Scene staging("assets", false);
        err = loadSceneTextInto(staging, text, "assets.json");
        if (!err.empty()) return nullptr;
        // Copies the shared_ptr, so the clip outlives the component destroyed on the next line.
        auto clip = staging.findPath("A")->getComponent<Everything>()->clip;
        for (GameObject* g : std::vector<GameObject*>(staging.rootObjects())) destroyImmediate(g);
        return clip;
    }
};

TEST_F(AssetsTest, TheRegistryComesFirstThenTheLoaderOfTheFieldsType) {
    auto registered = std::make_shared<TestClip>();
    Assets::add("Sounds/click", registered);
    EXPECT_EQ(registered->path, "Sounds/click");
    int loads = 0;
    // Shows the three possible outcomes of a loader: throwing when loading fails, null when it has
    // no such asset, and a new asset otherwise. It captures the local counter by reference, so it
    // must not run after the test body; the fixture clears loaders when it is destroyed.
    Assets::registerLoader("TestClip", [&](const std::string& path) -> std::shared_ptr<Asset> {
        ++loads;
        if (path == "Sounds/throws") throw std::runtime_error("bad header");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Sounds/horn" passes and "Music/none" does not.
        if (path.rfind("Sounds/", 0) != 0) return nullptr;
        return std::make_shared<TestClip>();
    });
    std::string err;
    EXPECT_EQ(loadedClip(oneClip("Sounds/click"), err), registered);
    // The registry had the path, so the loader was not called.
    EXPECT_EQ(loads, 0);

    auto made = loadedClip(oneClip("Sounds/horn"), err);
    ASSERT_NE(made, nullptr) << err;
    // The loader returned a clip without setting a path; it was filled in when the asset was
    // registered.
    EXPECT_EQ(made->path, "Sounds/horn");
    EXPECT_EQ(Assets::find("Sounds/horn"), made) << "a loaded asset is registered";
    EXPECT_EQ(loadedClip(oneClip("Sounds/horn"), err), made);
    // Two loads of "Sounds/horn" cost one loader call, as the second found the registered clip.
    EXPECT_EQ(loads, 1);

    EXPECT_EQ(loadedClip(oneClip("Music/none"), err), nullptr);
    EXPECT_NE(err.find("assets.json: A: Everything.clip: unknown asset \"Music/none\" (the TestClip loader has none)"),
              std::string::npos)
        << err;
    EXPECT_EQ(loadedClip(oneClip("Sounds/throws"), err), nullptr);
    EXPECT_NE(err.find("Everything.clip: asset \"Sounds/throws\" could not be loaded: bad header"), std::string::npos)
        << err;
}

TEST_F(AssetsTest, AnAssetOfAnotherTypeIsRefusedWithTheReason) {
    Assets::add("Materials/red", std::make_shared<TestMaterial>());
    std::string err;
    // The path is found, but the asset's type does not fit the field, so the load fails with a
    // message instead of leaving the clip null.
    EXPECT_EQ(loadedClip(oneClip("Materials/red"), err), nullptr);
    EXPECT_NE(err.find("A: Everything.clip: expected a TestClip asset, got a TestMaterial"), std::string::npos) << err;
    EXPECT_EQ(loadedClip(oneClip("Nowhere"), err), nullptr);
    EXPECT_NE(err.find("unknown asset \"Nowhere\" (none registered, and no loader for TestClip)"), std::string::npos)
        << err;
}

TEST_F(AssetsTest, AssetsAreWrittenByPathAndRemovedOrClearedOnRequest) {
    auto clip = std::make_shared<TestClip>();
    Assets::add("Sounds/click", clip);
    GameObject::create("A")->addComponent<Everything>()->clip = clip;
    EXPECT_NE(writeSceneText(SceneManager::activeScene()).find(R"("clip": {"asset": "Sounds/click"})"),
              std::string::npos);
    Assets::remove("Sounds/click");
    // Removing ends the registration and not the asset, which clip and the component still own.
    // That is why it can be added again under "x".
    EXPECT_EQ(Assets::find("Sounds/click"), nullptr);
    Assets::add("x", clip);
    // This loader accepts whatever path it gets, so a null result for "y" after clearing can only
    // mean that the loader itself is gone.
    Assets::registerLoader("TestClip", [](const std::string&) { return std::make_shared<TestClip>(); });
    Assets::clear();
    EXPECT_EQ(Assets::find("x"), nullptr);
    std::string err;
    EXPECT_EQ(Assets::resolve("y", "TestClip", err), nullptr) << "loaders are cleared too";
}

} // namespace
