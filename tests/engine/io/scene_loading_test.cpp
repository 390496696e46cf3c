// Scene files through SceneManager: lifecycle after the switch with fields set, progress over frames,
// and a failed load that leaves the running scene as it was.
#include "io_test_support.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

using namespace iotest;

namespace {

// One step at 60 frames per second.
constexpr float kFrame = 1.0f / 60;

// `roots` roots, each with a child; every root's Probe points forward at the next root's child.
std::string chainScene(int roots) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < roots; ++i) {
        // The modulo closes the chain: with 20 roots, R0 points at R1/Kid and R19 at R0/Kid, since
        // (19 + 1) % 20 is 0. Every link but the last leads to a root that comes later in the
        // file.
        const std::string next = "R" + std::to_string((i + 1) % roots) + "/Kid";
        s += std::string(i ? "," : "") + R"({"name": "R)" + std::to_string(i) +
             R"(", "components": [{"type": "Probe", "fields": {"value": )" + std::to_string(i) +
             R"(, "other": {"ref": ")" + next + R"("}}}], "children": [{"name": "Kid"}]})";
    }
    return s + "]}";
}

class SceneLoadingTest : public IoTest {};

TEST_F(SceneLoadingTest, BehavioursWakeOnlyAfterTheSwitchWithFieldsAndCodeStepApplied) {
    const std::string path = dir.write("scenes/Menu.json", R"({"objects": [
        {"name": "First", "components": [{"type": "Probe", "fields": {"value": 5, "other": {"ref": "Second"}}}]},
        {"name": "Second", "active": false, "components": [{"type": "Probe", "fields": {"value": 6}}]}]})");
    // It starts as true, so the check below also fails if the code step never runs.
    bool codeStepSawRunning = true;
    // The lambda captures locals by reference, which works because the load finishes inside this
    // test.
    registerSceneFile("Menu", path, [&](Scene& s) {
        codeStepSawRunning = s.isRunning();
        EXPECT_TRUE(lifecycle().empty()) << "woke during the load";
        // The object is looked up in the scene passed in, because that scene isn't the active one
        // yet. The 50 replaces the file's 5 and has to appear in the first awake.
        s.findPath("First")->getComponent<Probe>()->value = 50;   // the code step runs on the built scene
    });

    // loadScene() only requests the switch; nothing wakes until the next step.
    SceneManager::loadScene("Menu");
    EXPECT_TRUE(lifecycle().empty());
    eng.step(kFrame);
    EXPECT_FALSE(codeStepSawRunning);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    // Only First is listed, as Second is inactive, yet the reference to Second is already set.
    // start isn't due until the following step.
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"First:awake value=50 other=Second running=1",
                                                     "First:onEnable value=50 other=Second running=1"}));
    eng.step(kFrame);
    EXPECT_EQ(lifecycle().back(), "First:start value=50 other=Second running=1");
    // The inactive object wakes when it is shown.
    GameObject::find("First")->getComponent<Probe>()->other->setActive(true);
    // Entries 0 to 2 are First's awake, onEnable and start, so Second's awake is the fourth.
    EXPECT_EQ(lifecycle()[3], "Second:awake value=6 other=null running=1");
}

TEST_F(SceneLoadingTest, AsyncLoadShowsRisingProgressOverSeveralFramesThenSwitches) {
    const std::string path = dir.write("scenes/Big.json", chainScene(20));
    registerSceneFile("Big", path);
    GameObject::create("Old");

    auto op = SceneManager::loadSceneAsync("Big");
    std::vector<float> seen;
    // The limit of 100 frames turns a load that never ends into a failed assertion instead of a
    // hang.
    for (int frame = 0; frame < 100 && !op->isDone(); ++frame) {
        eng.step(kFrame);
        seen.push_back(op->progress());
        if (!op->isDone()) {
            EXPECT_EQ(SceneManager::activeScene().findPath("Old") != nullptr, true) << "switched early";
            EXPECT_TRUE(lifecycle().empty()) << "woke before the switch";
        }
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GE(seen.size(), 5u);
    // Progress has to rise strictly, so a frame that moves nothing forward fails the test as well.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i;
    // Only the final sample may be 1; the frame before the switch still has to be below it.
    EXPECT_LT(seen[seen.size() - 2], 1.0f);
    EXPECT_EQ(seen.back(), 1.0f);

    EXPECT_EQ(SceneManager::activeSceneName(), "Big");
    EXPECT_EQ(GameObject::find("Old"), nullptr);
    EXPECT_EQ(SceneManager::activeScene().rootObjects().size(), 20u);
    // Forward references across roots were resolved before anything woke.
    auto* last = GameObject::find("R19")->getComponent<Probe>();
    EXPECT_EQ(last->other.get(), GameObject::find("R0/Kid"));
    // No start is among them: it follows one step after the switch, and the loop ends with the
    // switch.
    EXPECT_EQ(lifecycle().size(), 40u);   // awake + onEnable for each of the 20 probes
}

TEST_F(SceneLoadingTest, AFailedLoadLeavesTheRunningSceneUnchanged) {
    // Fails while filling the last root, after every object of the file exists.
    std::string text = chainScene(12);
    // Only R11 holds "R0/Kid", as (11 + 1) % 12 is 0, and 6 is the length of that text. The file
    // stays valid JSON, so the error appears only when the reference is resolved.
    text.replace(text.rfind("R0/Kid"), 6, "R0/Missing");
    const std::string path = dir.write("scenes/Broken.json", text);
    registerSceneFile("Broken", path);
    // Registering a path where no file exists is accepted; the error comes with the load.
    registerSceneFile("Absent", dir.file("scenes/Absent.json"));

    GameObject* keep = GameObject::create("Keep");
    keep->addComponent<Marker>()->id = 4;
    // One step runs before the baseline is taken, so the later steps are compared with a scene
    // that has already run a frame.
    eng.step(kFrame);
    const size_t objects = eng.objectCount();
    const std::string before = writeSceneText(SceneManager::activeScene());

    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "direct");
        LogCatcher log;
        // op stays null for the direct load, which has no operation to query and reports its
        // failure through the log alone.
        std::shared_ptr<AsyncOperation> op;
        if (async) op = SceneManager::loadSceneAsync("Broken");
        else SceneManager::loadScene("Broken");
        for (int i = 0; i < 20; ++i) eng.step(kFrame);
        if (op) {
            EXPECT_TRUE(op->isDone());
            EXPECT_TRUE(op->failed());
        }
        // The message leads from the file to the object, then to the component and field, and ends
        // with the reference that failed.
        EXPECT_TRUE(log.contains(path + ": R11: Probe.other: dangling reference \"R0/Missing\"")) << log.lines.size();
        EXPECT_EQ(SceneManager::activeSceneName(), "");
        // The scene text can't show objects left over from the abandoned load, but the engine's
        // object count would.
        EXPECT_EQ(eng.objectCount(), objects);
        EXPECT_EQ(writeSceneText(SceneManager::activeScene()), before);
        EXPECT_TRUE(lifecycle().empty());
    }

    LogCatcher log;
    SceneManager::loadScene("Absent");
    eng.step(kFrame);
    EXPECT_TRUE(log.contains(dir.file("scenes/Absent.json") + ": no such file"));
    EXPECT_EQ(eng.objectCount(), objects);
}

TEST_F(SceneLoadingTest, AnErrorInTheCodeStepAlsoDiscardsTheScene) {
    const std::string path = dir.write("scenes/Coded.json", chainScene(2));
    // The file itself is valid, so the scene is fully built by the time the step throws. The
    // exception has to end up in the log, and the built objects have to go.
    registerSceneFile("Coded", path, [](Scene&) { throw SceneLoadError("Coded: the level data is missing"); });
    const size_t objects = eng.objectCount();
    LogCatcher log;
    SceneManager::loadScene("Coded");
    eng.step(kFrame);
    EXPECT_TRUE(log.contains("the level data is missing"));
    EXPECT_EQ(eng.objectCount(), objects);
    EXPECT_TRUE(lifecycle().empty());
}

TEST_F(SceneLoadingTest, EachLoadReadsTheFileAfresh) {
    const std::string path = dir.write("scenes/Menu.json", R"({"objects": [{"name": "A"}]})");
    registerSceneFile("Menu", path);
    SceneManager::loadScene("Menu");
    eng.step(kFrame);
    EXPECT_NE(GameObject::find("A"), nullptr);
    // The path stays registered, so only the content changes. Both versions have the same length,
    // which means the file size alone wouldn't reveal the edit.
    dir.write("scenes/Menu.json", R"({"objects": [{"name": "B"}]})");
    SceneManager::loadScene("Menu");
    eng.step(kFrame);
    EXPECT_EQ(GameObject::find("A"), nullptr);
    EXPECT_NE(GameObject::find("B"), nullptr);
}

} // namespace

// A scene loaded again reads its file again once the file changed (the parsed copy is kept only
// while the file is unchanged), and a load that follows a broken edit fails instead of reusing the
// old copy.
TEST_F(SceneLoadingTest, ReloadingAChangedFileReadsTheNewContent) {
    const std::string path = dir.write("scenes/Edited.json", R"({"objects": [{"name": "Before"}]})");
    registerSceneFile("Edited", path);
    SceneManager::loadScene("Edited");
    eng.step(kFrame);
    EXPECT_NE(GameObject::find("Before"), nullptr);

    SceneManager::loadScene("Edited");   // unchanged: the same content again
    eng.step(kFrame);
    EXPECT_NE(GameObject::find("Before"), nullptr);

    dir.write("scenes/Edited.json", R"({"objects": [{"name": "AfterTheEdit"}]})");
    SceneManager::loadScene("Edited");
    eng.step(kFrame);
    EXPECT_EQ(GameObject::find("Before"), nullptr);
    EXPECT_NE(GameObject::find("AfterTheEdit"), nullptr);

    // The text stops in the middle of an object, so parsing fails before there is a scene to
    // switch to.
    dir.write("scenes/Edited.json", R"({"objects": [{"name": )");
    SceneManager::loadScene("Edited");
    eng.step(kFrame);
    EXPECT_NE(GameObject::find("AfterTheEdit"), nullptr) << "a broken file leaves the running scene";
}
