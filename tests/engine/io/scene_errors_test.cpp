// Bad files are refused with one message naming the file, the object and the field, and nothing of
// them is left behind.
#include "io_test_support.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

using namespace iotest;

namespace {

// One row of the table: a label shown by SCOPED_TRACE when a check fails, the text to load, and
// the fragment its error must contain.
struct BadFile {
    const char* what;
    std::string text;
    std::string expected;   // a part of the message, after "bad.json: "
};

// Wraps the fields of one Everything on object "A" (which has a child "B" with a Marker).
std::string withFields(const std::string& fields) {
    // The fields are pasted between the braces as they are, so several can be passed separated by
    // commas, even with a repeated key. The child gives references a second object to aim at:
    // "A/B" exists and carries a Marker, while "A" has an Everything and no Marker. Many expected
    // messages rest on that difference.
    return R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {)" + fields +
           R"(}}], "children": [{"name": "B", "components": [{"type": "Marker"}]}]}]})";
}

// Builds a chain of objects L0, L1 and so on, with Leaf at the bottom, nested as many levels deep
// as asked. For levels = 1 the text is {"objects": [{"name": "L0", "children": [{"name":
// "Leaf"}]}]}.
std::string nestedChildren(int levels) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) s += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    s += R"({"name": "Leaf"})";
    // Closes one children list and its object for each level opened above. The two brackets added
    // on return close the objects list and the file.
    for (int i = 0; i < levels; ++i) s += "]}";
    return s + "]}";
}

// For levels = 2 the field becomes "numbers": [[]]. The wrapping scene adds six levels of its own,
// which matters when choosing a count near the parser's limit of 512.
std::string nestedLists(int levels) { return withFields(R"("numbers": )" + std::string(size_t(levels), '[') +
                                                        std::string(size_t(levels), ']')); }

// Built on the first call and kept, so the returned reference stays valid. Rows are grouped by the
// stage that refuses them: the JSON syntax, the shape of the file, transforms and components,
// field values, and then references and event calls. A new row needs a fragment specific enough to
// prove that the intended check fired and not an earlier one.
const std::vector<BadFile>& badFiles() {
    static const std::vector<BadFile> cases = {
        // JSON itself
        {"syntax", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}", "line 2, column 16: syntax error"},
        {"truncated", R"({"objects": [{"name": "A")", "line 1, column 26: syntax error"},
        {"bad utf-8", "{\"objects\": [{\"name\": \"\xff\"}]}", "line 1, column 24: syntax error"},
        {"number overflow", withFields(R"("speed": 1e999)"), "number overflow"},
        {"json nested too deep", nestedLists(600), "nested deeper than 512 levels"},
        // the file's shape
        {"not an object", "[]", "expected an object with \"objects\", got a list"},
        {"no objects", "{}", "missing \"objects\""},
        {"objects not a list", R"({"objects": {}})", "\"objects\" must be a list, got an object"},
        {"unknown top key", R"({"objects": [], "version": 2})", "unknown key \"version\""},
        {"object not an object", R"({"objects": [3]})", "(object 1): expected an object, got a number"},
        {"missing name", R"({"objects": [{"tag": "x"}]})", "(object 1): missing \"name\""},
        {"child missing name", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {}]}]})",
         "A/(child 2): missing \"name\""},
        {"name not a string", R"({"objects": [{"name": 5}]})", "(object 1): \"name\" must be a string, got a number"},
        {"duplicate object key", R"({"objects": [{"name": "A", "active": true, "active": false}]})",
         "A: duplicate key \"active\""},
        {"duplicate top key", R"({"objects": [], "objects": []})", "duplicate key \"objects\""},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "A: unknown key \"colour\""},
        {"control characters quoted", R"({"objects": [{"name": "A\nB\u0001", "colour": 1}]})",
         "A\\nB\\u0001: unknown key"},
        {"tag not a string", R"({"objects": [{"name": "A", "tag": null}]})", "A: tag: expected a string, got null"},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})", "A: layer: expected an integer 0..31, got 32"},
        {"active not a bool", R"({"objects": [{"name": "A", "active": "yes"}]})", "A: active: expected a bool, got a string"},
        {"children not a list", R"({"objects": [{"name": "A", "children": {}}]})", "A: children: expected a list"},
        {"children too deep", nestedChildren(65), "L64/Leaf: children nested deeper than 64 levels"},
        // transforms and components
        {"transform not an object", R"({"objects": [{"name": "A", "transform": []}]})", "A: transform: expected an object"},
        {"unknown transform field", R"({"objects": [{"name": "A", "transform": {"pos": [0, 0, 0]}}]})",
         "A: Transform.pos: unknown field"},
        {"transform wrong value", R"({"objects": [{"name": "A", "transform": {"localScale": [1, 2]}}]})",
         "A: Transform.localScale: expected 3 numbers, got 2"},
        {"components not a list", R"({"objects": [{"name": "A", "components": {"type": "Marker"}}]})",
         "A: components: expected a list"},
        {"component not an object", R"({"objects": [{"name": "A", "components": ["Marker"]}]})",
         "A: component 1: expected an object, got a string"},
        {"component without type", R"({"objects": [{"name": "A", "components": [{"fields": {}}]}]})",
         "A: component 1: missing \"type\""},
        {"unknown component type",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Imagee"}]}]}]})",
         "A/B: unknown component type \"Imagee\""},
        {"a class that is no component", R"({"objects": [{"name": "A", "components": [{"type": "GameObject"}]}]})",
         "A: unknown component type \"GameObject\""},
        {"transform as a component", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
         "A: Transform is set with \"transform\""},
        {"unknown component key", R"({"objects": [{"name": "A", "components": [{"type": "Marker", "field": {}}]}]})",
         "A: Marker: unknown key \"field\""},
        {"fields not an object", R"({"objects": [{"name": "A", "components": [{"type": "Marker", "fields": []}]}]})",
         "A: Marker.fields: expected an object, got a list"},
        {"duplicate field", withFields(R"("count": 1, "count": 2)"), "A: Everything.fields: duplicate key \"count\""},
        {"unknown field", withFields(R"("colr": [1, 1, 1])"), "A: Everything.colr: unknown field"},
        // values
        {"colour too short", withFields(R"("tint": [1, 1])"), "A: Everything.tint: expected 4 numbers, got 2"},
        {"int given a string", withFields(R"("count": "3")"), "A: Everything.count: expected int, got string"},
        {"int given a fraction", withFields(R"("count": 1.5)"), "A: Everything.count: expected int, got 1.5"},
        {"int out of range", withFields(R"("count": 99999999999)"), "A: Everything.count: int out of range"},
        {"bool given a string", withFields(R"("flag": "true")"), "A: Everything.flag: expected bool, got string"},
        {"vector given an object", withFields(R"("v3": {"x": 1})"), "A: Everything.v3: expected a list of 3 numbers, got map"},
        {"unknown enum name", withFields(R"("mode": "Medium")"), "A: Everything.mode: unknown enumeration value \"Medium\""},
        {"list element wrong", withFields(R"("numbers": [1, "x"])"), "A: Everything.numbers: element 1: expected int, got string"},
        {"unknown record field", withFields(R"("box": {"nme": "x"})"), "A: Everything.box: unknown field \"nme\" of Gearbox"},
        {"record in a list wrong", withFields(R"("gears": [{"teeth": 1}, {"teeth": 1.5}])"),
         "A: Everything.gears: element 1: teeth: expected int, got 1.5"},
        {"duplicate key in a value", withFields(R"("box": {"name": "a", "name": "b"})"),
         "A: Everything.box: duplicate key \"name\""},
        {"curve out of order", withFields(R"("curve": [[1, 0], [0, 1]])"), "A: Everything.curve: curve keys out of time order"},
        {"curve key too short", withFields(R"("curve": [[1]])"), "A: Everything.curve: expected 4 numbers, got 1"},
        // references
        {"dangling path", withFields(R"("target": {"ref": "A/Nope"})"),
         "A: Everything.target: dangling reference \"A/Nope\": no such object in bad.json"},
        {"dangling root", withFields(R"("target": {"ref": "Elsewhere"})"), "dangling reference \"Elsewhere\""},
        {"component missing", withFields(R"("marker": {"ref": "A", "component": "Marker"})"),
         "A: Everything.marker: dangling reference \"A\": it has no Marker"},
        {"no component of the field's type", withFields(R"("marker": {"ref": "A"})"),
         "A: Everything.marker: dangling reference \"A\": it has no component of the field's type"},
        {"reference of the wrong type", withFields(R"("marker": {"ref": "A", "component": "Everything"})"),
         "A: Everything.marker: reference of the wrong type"},
        {"unknown class in a reference", withFields(R"("target": {"ref": "A/B", "component": "Bogus"})"),
         "A: Everything.target: unknown component type \"Bogus\""},
        {"extra key in a reference", withFields(R"("target": {"ref": "A/B", "extra": 1})"),
         "A: Everything.target: unknown key \"extra\" in a reference"},
        {"path not a string", withFields(R"("target": {"ref": 3})"), "A: Everything.target: \"ref\" must be a path string"},
        {"number for a reference", withFields(R"("target": 3)"), "A: Everything.target: expected object reference, got int"},
        {"unknown asset", withFields(R"("clip": {"asset": "Sounds/none"})"), "A: Everything.clip: unknown asset \"Sounds/none\""},
        {"unknown prefab", withFields(R"("templ": {"prefab": "Nope/1"})"), "A: Everything.templ: unknown prefab \"Nope/1\""},
        {"event call with unknown key", withFields(R"("onClick": [{"target": {"ref": "A"}, "methd": "Ping"}])"),
         "A: Everything.onClick: call 0: unknown key \"methd\""},
        {"event call without method", withFields(R"("onClick": [{"target": {"ref": "A"}}])"),
         "A: Everything.onClick: call 0: no method"},
        {"event call with dangling target", withFields(R"("onClick": [{"target": {"ref": "A/C"}, "method": "Ping"}])"),
         "A: Everything.onClick: element 0: target: dangling reference \"A/C\""},
        // scene event calls must name an operation invoke() would find and give it an argument it takes
        {"event call to a misspelled operation",
         withFields(R"("onClick": [{"target": {"ref": "A", "component": "Everything"}, "method": "Ping"},
                                   {"target": {"ref": "A", "component": "Everything"}, "method": "Pnig"}])"),
         "A: Everything.onClick: call 1: no operation \"Pnig\" in Everything"},
        {"event call to a misspelled operation of the object",
         withFields(R"("onClick": [{"target": {"ref": "A/B"}, "method": "SetActive", "arg": false}])"),
         "A: Everything.onClick: call 0: no operation \"SetActive\" in GameObject"},
        {"event call to a component the object lacks",
         withFields(R"("onClick": [{"target": {"ref": "A"}, "component": "Marker", "method": "Mark"}])"),
         "A: Everything.onClick: call 0: no Marker on A for Mark"},
        {"event call to an unknown component class",
         withFields(R"("onClick": [{"target": {"ref": "A/B"}, "component": "Markr", "method": "Mark"}])"),
         "A: Everything.onClick: call 0: no Markr on A/B for Mark"},
        {"event call to an operation of another class",
         withFields(R"("onClick": [{"target": {"ref": "A/B"}, "component": "Marker", "method": "Ping"}])"),
         "A: Everything.onClick: call 0: no operation \"Ping\" in Marker"},
        {"event call giving a string to an operation taking nothing",
         withFields(R"("onClick": [{"target": {"ref": "A", "component": "Everything"}, "method": "Ping", "arg": "x"}])"),
         "A: Everything.onClick: call 0: Ping takes a different number of arguments (the call gives one, \"x\")"},
        {"event call giving a string to an int operation",
         withFields(R"("onClick": [{"target": {"ref": "A"}, "component": "Everything", "method": "Hit", "arg": "3"}])"),
         "A: Everything.onClick: call 0: Hit: argument 1: expected int, got string"},
        {"event call giving a fraction to an int operation",
         withFields(R"("onClick": [{"target": {"ref": "A"}, "component": "Everything", "method": "Hit", "arg": 1.5}])"),
         "A: Everything.onClick: call 0: Hit: argument 1: expected int, got 1.5"},
        {"event call giving an int that is no bool",
         withFields(R"("onClick": [{"target": {"ref": "A/B"}, "method": "setActive", "arg": 2}])"),
         "A: Everything.onClick: call 0: setActive: argument 1: expected bool, got int"},
        {"event call giving a reference of the wrong type",
         withFields(R"("onClick": [{"target": {"ref": "A/B"}, "component": "Marker", "method": "Mark",
                                    "arg": {"ref": "A", "component": "Everything"}}])"),
         "A: Everything.onClick: call 0: Mark: argument 1: reference of the wrong type"},
        {"event call in a record in a list",
         withFields(R"("gears": [{"teeth": 1}, {"onShift": [{"target": {"ref": "A"}, "method": "Shift"}]}])"),
         "A: Everything.gears: element 1: onShift: call 0: no operation \"Shift\" in GameObject"},
        {"event call in a record",
         withFields(R"("box": {"first": {"onShift": [{"target": {"ref": "A/B", "component": "Marker"}, "method": "Mrk"}]}})"),
         "A: Everything.box: first: onShift: call 0: no operation \"Mrk\" in Marker"},
        // a reference failing after all objects exist: everything made must go again
        {"late failure", R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]},
            {"name": "D", "components": [{"type": "Probe", "fields": {"other": {"ref": "B/X"}}}]}]})",
         "D: Probe.other: dangling reference \"B/X\""},
    };
    return cases;
}

class SceneErrorsTest : public IoTest {};

TEST_F(SceneErrorsTest, EachKindOfBadFileIsRefusedWithItsMessageAndLeavesNothing) {
    // Points the content folder at the empty temporary folder, so a prefab path such as "Nope/1"
    // cannot be found there.
    Resources::setRoot(dir.path().string());
    for (const BadFile& c : badFiles()) {
        SCOPED_TRACE(c.what);
        // Counted anew for each row, so an object left behind is blamed on the row that caused it
        // and does not make the later rows fail too.
        const size_t objects = eng.objectCount();
        // The root list is checked in addition to the engine's object count. The count also covers
        // children, such as C in the last row, while the list would reveal a stale entry for a
        // destroyed root.
        const size_t roots = templateScene().rootObjects().size();
        LogCatcher log;
        // Loads into the template scene, which the whole table shares, so a failed row must give
        // it back unchanged. Success would return an empty string and fail the next check.
        const std::string err = loadSceneTextInto(templateScene(), c.text, "bad.json");
        // A result of 0 means that the message starts with the file name; searching backwards from
        // position 0 cannot match further on.
        EXPECT_EQ(err.rfind("bad.json: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << "message: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
        EXPECT_EQ(eng.objectCount(), objects);
        EXPECT_EQ(templateScene().rootObjects().size(), roots);
    }
}

// Calls that invoke() runs load: an operation of a base class, a component named by a base class, a
// component as the target, an operation taking one parameter without an argument (it gets a dynamic
// value such as a slider's), the reflection's conversions, and a call with no target (invoke skips it).
TEST_F(SceneErrorsTest, EventCallsThatInvokeRunsLoad) {
    // Object A has an Everything; its child B has a SpecialMarker and an Everything of its own.
    // Calls name their receiver in different ways: through the target reference, through the
    // call's "component" key, or by neither, which addresses the object itself. The event in the
    // gears list is there to be loaded and is not invoked below.
    const std::string text = R"({"objects": [
      {"name": "A", "components": [{"type": "Everything", "fields": {"onClick": [
          {"target": {"ref": "A", "component": "Everything"}, "method": "Ping"},
          {"target": {"ref": "A"}, "component": "Everything", "method": "Hit", "arg": 2.0},
          {"target": {"ref": "A"}, "component": "Everything", "method": "Hit"},
          {"target": {"ref": "A/B", "component": "Marker"}, "component": "Everything", "method": "Ping"},
          {"target": {"ref": "A/B"}, "component": "Marker", "method": "Mark", "arg": {"ref": "A"}},
          {"target": {"ref": "A/B"}, "method": "setActive", "arg": 1},
          {"target": null, "method": "Anything"}],
        "gears": [{"onShift": [{"target": {"ref": "A/B"}, "method": "setActive", "arg": true}]}]}}],
       "children": [{"name": "B", "components": [{"type": "SpecialMarker"}, {"type": "Everything"}]}]}
    ]})";
    LogCatcher log;
    // Must be fatal: if the load failed, object A would not exist and the lookups below would have
    // nothing to work on.
    ASSERT_EQ(loadSceneTextInto(templateScene(), text, "calls.json"), "");
    GameObject* a = templateScene().findPath("A");
    ASSERT_NE(a, nullptr);
    auto* e = a->getComponent<Everything>();
    e->onClick.invoke(Value(3));
    // Ping adds 1, Hit with the stored 2.0 converted to int adds 2, and Hit without an argument
    // takes the 3 passed to invoke. Together that is 6. The fourth call does not count here
    // because it runs on B.
    EXPECT_EQ(e->hits, 1 + 2 + 3);
    // The target of that call is B's Marker, but "component" asks for Everything, so the component
    // is looked up on the Marker's object.
    EXPECT_EQ(a->transform().child(0)->gameObject().getComponent<Everything>()->hits, 1);
    // B has no plain Marker. The call and this lookup both find the SpecialMarker through its base
    // class, and the argument {"ref": "A"} arrived as the object itself.
    EXPECT_EQ(a->transform().child(0)->gameObject().getComponent<Marker>()->marked.get(), a);
    // The call with a null target must pass without a warning. The stored 1 for setActive must
    // also convert quietly to true, although the table above refuses a 2.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SceneErrorsTest, JustBelowTheLimitsLoads) {
    // Leaf sits at level 64, the deepest level allowed. The table uses 65, so the two tests
    // together pin the limit exactly. Even 65 levels take far fewer than 512 JSON levels, so it is
    // the limit on children that is met and not the parser's.
    EXPECT_EQ(loadSceneTextInto(templateScene(), nestedChildren(64), "deep.json"), "");
    // With the six levels around it, this text nests 406 deep, below 512. Only the depth message
    // must be missing: the field is a list of ints, so another error about its contents is
    // acceptable here.
    EXPECT_EQ(loadSceneTextInto(templateScene(), nestedLists(400), "lists.json").find("nested deeper"),
              std::string::npos);
}

TEST_F(SceneErrorsTest, OversizedContentIsRefusedBeforeParsing) {
    // One byte over the limit. The content is nothing but spaces, so a message about the size
    // instead of a syntax error shows that the length was tested first.
    const std::string big(kSceneFileMaxBytes + 1, ' ');
    const auto r = parseSceneText(big, "huge.json");
    // A refused text gives no data, and the reason is in error. Callers have to test data before
    // using it, as the other tests do.
    EXPECT_EQ(r.data, nullptr);
    EXPECT_NE(r.error.find("huge.json: " + std::to_string(big.size()) + " bytes, more than the 64 MiB"),
              std::string::npos)
        << r.error;

    // A file is judged by its size alone; a sparse file costs no disk.
    const std::string path = dir.write("huge.json", "{}");
    // Grows the two-byte file past the limit, keeping "{}" at its start.
    std::filesystem::resize_file(path, kSceneFileMaxBytes + 10);
    const std::string err = loadSceneFileInto(templateScene(), path);
    // When loading from disk, the message carries the full path that was passed in, not just the
    // file name.
    EXPECT_NE(err.find(path + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("more than the 64 MiB"), std::string::npos) << err;
}

TEST_F(SceneErrorsTest, UnreadableFilesNameThePath) {
    const std::string missing = dir.file("nope.json");
    // Compares the whole message, so that the path appears once and nothing is added after the
    // reason.
    EXPECT_EQ(loadSceneFileInto(templateScene(), missing), missing + ": no such file");
    // A folder can carry a name that looks like a scene file. It exists but cannot be read as one,
    // so it gets a message different from that of a missing path.
    std::filesystem::create_directories(dir.file("folder.json"));
    EXPECT_EQ(loadSceneFileInto(templateScene(), dir.file("folder.json")), dir.file("folder.json") + ": not a regular file");
}

TEST_F(SceneErrorsTest, APrefabNeedsExactlyOneRoot) {
    // Tests both sides of the rule: no root at all and one too many.
    for (const char* text : {R"({"objects": []})", R"({"objects": [{"name": "A"}, {"name": "B"}]})"}) {
        auto parsed = parseSceneText(text, "two.json");
        // Both texts are valid scenes and parse without error. The limit of one root belongs to
        // buildPrefab, so it has to be checked there and cannot be left to the parser.
        ASSERT_TRUE(parsed.data) << parsed.error;
        std::string err;
        EXPECT_EQ(buildPrefab(*parsed.data, templateScene(), err), nullptr);
        EXPECT_NE(err.find("two.json: a prefab has exactly one root object, found"), std::string::npos) << err;
    }
    // Neither attempt may leave an object behind, not even A, which on its own would have been a
    // valid root.
    EXPECT_TRUE(templateScene().rootObjects().empty());
}

} // namespace
