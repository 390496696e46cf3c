// Robustness: thousands of deterministic corruptions of a valid scene file. Each one either loads (and
// then writes back to text that reads and writes the same again) or is refused with a one-line
// message naming the file; none crashes or leaves objects behind.
#include "io_test_support.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

using namespace iotest;

namespace {

const char* kBase = R"({"objects": [
  {"name": "Canvas", "tag": "UI", "layer": 5, "active": true,
   "transform": {"localPosition": [0, 1.5, -2], "localEulerAngles": [0, 90, 0], "localScale": [1, 1, 1]},
   "components": [{"type": "Everything", "fields": {
      "flag": true, "count": 12, "speed": 0.5, "label": "Play", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
      "rot": [0, 0, 0, 1], "tint": [1, 0.5, 0.25, 1], "mode": "Fast",
      "target": {"ref": "Canvas/Panel/Button"},
      "marker": {"ref": "Canvas/Panel/Button", "component": "Marker"},
      "spawn": {"ref": "World"},
      "templ": {"prefab": "Vehicles/3"},
      "clip": {"asset": "Sounds/click"}, "clips": [{"asset": "Sounds/click"}, null],
      "numbers": [1, 2, 3], "names": ["a", "b"], "targets": [{"ref": "World"}, null], "modes": ["Slow", 1],
      "box": {"name": "g", "first": {"teeth": 3, "ratio": 1.5, "mode": "Slow", "shaft": {"ref": "World"}, "marks": [1]},
              "rest": [{"teeth": 4}]},
      "gears": [{"teeth": 5, "shaft": {"ref": "Canvas"}}],
      "onClick": [{"target": {"ref": "Canvas"}, "component": "Everything", "method": "Hit", "arg": 1},
                  {"target": {"ref": "World", "component": "Probe"}, "method": "Poke"}],
      "curve": [[0, 0, 0, 1], [1, 1, 1, 0]]}}],
   "children": [
     {"name": "Panel", "active": false, "children": [
       {"name": "Button", "components": [{"type": "SpecialMarker", "fields": {"id": 3, "enabled": false}}]}]}]},
  {"name": "World", "components": [{"type": "Probe", "fields": {"value": 4, "other": {"ref": "Canvas/Panel"}}}]}
]})";

const char* kTokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "true", "0", "-1", "1e9", "1e999", "\"ref\"",
                         "{\"ref\": \"Canvas\"}", "\"name\": \"X\",", "\\u0000", "\\ud800", "[[[[", "]]]]", "\xc3\x28",
                         "\"children\": [{}],", "\"components\": [{\"type\": \"Marker\"}],", "\"Slow\"", "-0.0"};

std::string mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    const int count = rng() % 4 ? 1 : 2;
    for (int k = 0; k < count; ++k) {
        const size_t pos = pick(s.size() + 1);
        switch (rng() % 10) {
        case 8:
        case 9: {   // rewrite the next digit: odd numbers in a text that stays valid
            const size_t at = s.find_first_of("0123456789", pos);
            if (at != std::string::npos) s[at] = "0123456789-.e9"[pick(14)];
            break;
        }
        case 0:   // replace a byte
            if (!s.empty()) s[pick(s.size())] = char(rng());
            break;
        case 1:   // flip a bit
            if (!s.empty()) s[pick(s.size())] ^= char(1 << (rng() % 8));
            break;
        case 2:   // truncate
            s.resize(pos);
            break;
        case 3: {   // insert random bytes
            std::string junk(1 + pick(8), '\0');
            for (char& c : junk) c = char(rng());
            s.insert(pos, junk);
            break;
        }
        case 4:   // insert a token that often keeps the text valid JSON
            s.insert(pos, kTokens[pick(std::size(kTokens))]);
            break;
        case 5:   // delete a range
            s.erase(pos, 1 + pick(16));
            break;
        case 6: {   // copy a range elsewhere
            const size_t from = pick(s.size());
            const std::string part = s.substr(from, 1 + pick(40));
            s.insert(pick(s.size() + 1), part);
            break;
        }
        default:   // swap two bytes
            if (s.size() > 1) std::swap(s[pick(s.size())], s[pick(s.size())]);
            break;
        }
    }
    return s;
}

size_t objectsIn(const Scene& s) {
    size_t n = 0;
    for (GameObject* r : s.rootObjects())
        r->visit([&](GameObject&) {
            ++n;
            return false;
        });
    return n;
}

class SceneMutationTest : public IoTest {};

TEST_F(SceneMutationTest, CorruptedFilesLoadWholeOrAreRefusedCleanly) {
    Resources::setRoot(dir.path().string());
    dir.write("Vehicles/3.json", R"({"objects": [{"name": "Car"}]})");
    Assets::add("Sounds/click", std::make_shared<TestClip>());
    LogCatcher quiet;   // writer warnings about odd values would flood the output

    Scene staging("mutation", false);
    ASSERT_EQ(loadSceneTextInto(staging, kBase, "mut.json"), "") << "the base file must load";
    for (GameObject* g : std::vector<GameObject*>(staging.rootObjects())) destroyImmediate(g);

    std::mt19937 rng(20240611);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = mutate(kBase, rng);
        // Templates may be loaded along the way; they are not part of the scene being built.
        const size_t before = eng.objectCount() - objectsIn(templateScene());
        const std::string err = loadSceneTextInto(staging, text, "mut.json");
        if (err.empty()) {
            ++loaded;
            const std::string first = writeSceneText(staging);
            Scene again("again", false);
            const std::string err2 = loadSceneTextInto(again, first, "rewritten.json");
            EXPECT_EQ(err2, "") << "variant " << i;
            EXPECT_EQ(writeSceneText(again), first) << "variant " << i;
            for (Scene* s : {&staging, &again})
                for (GameObject* g : std::vector<GameObject*>(s->rootObjects())) destroyImmediate(g);
        } else {
            ++refused;
            EXPECT_EQ(err.rfind("mut.json: ", 0), 0u) << "variant " << i << ": " << err;
            EXPECT_EQ(err.find('\n'), std::string::npos) << "variant " << i << ": " << err;
            EXPECT_TRUE(staging.rootObjects().empty()) << "variant " << i << " left objects: " << err;
        }
        ASSERT_EQ(eng.objectCount() - objectsIn(templateScene()), before) << "variant " << i << ": " << err;
    }
    // Both outcomes must occur, or the corruption is not exercising the loader.
    EXPECT_GT(loaded, 300);
    EXPECT_GT(refused, 1000);
}

} // namespace
