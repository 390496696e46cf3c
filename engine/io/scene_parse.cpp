// Reading a scene file: JSON syntax, then the shape of every object, component and field name.
// Values are checked later, when the file is built, because references need the built objects.
#include <algorithm>
#include <unordered_set>

#include "engine/core/reflection.hpp"
#include "engine/core/transform.hpp"
#include "engine/io/file_util.hpp"
#include "engine/io/scene_plan.hpp"

namespace engine {

// Looks the object up by the address of its key-value storage, under which KeyWatcher recorded it.
// That storage is on the heap and keeps its address when the Json value around it is moved, which
// the address of the Json itself would not. The result is the first repeated key, owned by
// duplicateKeys, or null.
const std::string* SceneFileData::duplicateIn(const io::Json& j) const {
    if (duplicateKeys.empty() || !j.is_object()) return nullptr;
    auto it = duplicateKeys.find(&j.get_ref<const io::Json::object_t&>());
    return it == duplicateKeys.end() ? nullptr : &it->second;
}

namespace io {

// Escapes control characters so that names taken from a file cannot break a message over several
// lines. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        // Where char is signed, a UTF-8 byte would be negative and pass the "below 0x20" test; the
        // cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace io

namespace {

using io::Json;

struct ParseFail {
    std::string message;
};

// Carries no text, because KeyWatcher does not know the source name; parseSceneText() writes the
// message where it catches this.
struct TooDeep {};

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
// becomes "line 3, column 5: syntax error ...".
std::string jsonErrorText(const std::string& what) {
    std::string s = what;
    // Removes the library's bracketed tag, if there is one; text without it goes on unchanged.
    if (s.rfind("[json.exception.", 0) == 0) {
        const size_t close = s.find("] ");
        if (close != std::string::npos) s = s.substr(close + 2);
    }
    const std::string prefix = "parse error at ";
    if (s.rfind(prefix, 0) == 0) s = s.substr(prefix.size());
    else if (s.rfind("parse error", 0) == 0) s = s.substr(std::string("parse error").size());
    if (!s.empty() && s.front() == ':') s.erase(0, 1);
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

std::string describe(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::string: return "a string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

// Declaration order (bases first), so properties that depend on each other are set predictably.
void sortByDeclaration(const ClassInfo& cls, std::vector<io::FieldPlan>& fields) {
    const auto all = cls.allFields();
    // The rank is the field's index in allFields(); a field not found there would rank past the
    // end and sort last. As repeated keys are refused, the order of keys in the file does not
    // affect the order of setting.
    auto rank = [&](const FieldInfo* f) { return std::find(all.begin(), all.end(), f) - all.begin(); };
    std::stable_sort(fields.begin(), fields.end(),
                     [&](const io::FieldPlan& a, const io::FieldPlan& b) { return rank(a.field) < rank(b.field); });
}

// Walks the parsed document once and fills the plan lists in `d_`, throwing ParseFail at the first
// problem. The plans keep pointers into the document instead of copies, so the document must stay
// in place and unchanged for as long as they are used.
class Shape {
public:
    explicit Shape(SceneFileData& d) : d_(d) {}

    void file() {
        const Json& doc = d_.doc;
        // The type is tested first because the duplicate check ignores anything that is not an
        // object.
        if (!doc.is_object()) fail("", "expected an object with \"objects\", got " + describe(doc));
        checkDuplicates(doc, "");
        for (const auto& [k, v] : doc.items())
            if (k != "objects") fail("", "unknown key \"" + k + "\"");
        auto it = doc.find("objects");
        if (it == doc.end()) fail("", "missing \"objects\"");
        if (!it->is_array()) fail("", "\"objects\" must be a list, got " + describe(*it));
        d_.roots.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) d_.roots.push_back(object((*it)[i], "", i, 0));
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& what) {
        // Puts the source name in front, so the catch in parseSceneText() can use the message as
        // it is.
        throw ParseFail{io::printable(d_.source + ": " + (where.empty() ? "" : where + ": ") + what)};
    }

    void checkDuplicates(const Json& j, const std::string& where) {
        if (const std::string* k = d_.duplicateIn(j)) fail(where, "duplicate key \"" + *k + "\"");
    }

    // Checks one object and recurses into its children, returning the finished plan by value.
    // Roots have depth 0, so this limit accepts a child at depth 64 and refuses one at 65.
    io::ObjectPlan object(const Json& j, const std::string& parentPath, size_t index, int depth) {
        const std::string unnamed = parentPath.empty() ? "(object " + std::to_string(index + 1) + ")"
                                                       : parentPath + "/(child " + std::to_string(index + 1) + ")";
        if (!j.is_object()) fail(unnamed, "expected an object, got " + describe(j));
        io::ObjectPlan p;
        // The name first, so every later message can name the object.
        auto n = j.find("name");
        if (n == j.end()) fail(unnamed, "missing \"name\"");
        if (!n->is_string()) fail(unnamed, "\"name\" must be a string, got " + describe(*n));
        p.name = n->get<std::string>();
        p.path = parentPath.empty() ? p.name : parentPath + "/" + p.name;
        // Waits until the name has been read, so that the message can use the path.
        checkDuplicates(j, p.path);
        if (depth > kSceneMaxDepth)
            fail(p.path, "children nested deeper than " + std::to_string(kSceneMaxDepth) + " levels");
        ++d_.objectCount;

        for (const auto& [k, v] : j.items()) {
            if (k == "name") continue;
            if (k == "tag") {
                if (!v.is_string()) fail(p.path, "tag: expected a string, got " + describe(v));
                p.tag = v.get<std::string>();
            } else if (k == "layer") {
                // is_number_integer() holds for signed and unsigned values alike, so -1 and 32
                // both get as far as the range test, while 3.0 is a float and is refused before
                // it. The type test has to come first, because get<int64_t>() throws on a string.
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31 ||
                    (v.is_number_unsigned() && v.get<uint64_t>() > 31))
                    fail(p.path, "layer: expected an integer 0..31, got " + v.dump());
                p.layer = int(v.get<int64_t>());
            } else if (k == "active") {
                if (!v.is_boolean()) fail(p.path, "active: expected a bool, got " + describe(v));
                p.active = v.get<bool>();
            } else if (k == "transform") {
                transform(v, p);
            } else if (k == "components") {
                if (!v.is_array()) fail(p.path, "components: expected a list, got " + describe(v));
                p.components.reserve(v.size());
                for (size_t i = 0; i < v.size(); ++i) p.components.push_back(component(v[i], p.path, i));
            } else if (k == "children") {
                if (!v.is_array()) fail(p.path, "children: expected a list, got " + describe(v));
                p.children.reserve(v.size());
                for (size_t i = 0; i < v.size(); ++i) p.children.push_back(object(v[i], p.path, i, depth + 1));
            } else {
                fail(p.path, "unknown key \"" + k + "\"");
            }
        }
        return p;
    }

    void transform(const Json& j, io::ObjectPlan& p) {
        if (!j.is_object()) fail(p.path, "transform: expected an object, got " + describe(j));
        checkDuplicates(j, p.path + ": transform");
        const ClassInfo* cls = Reflection::of<Transform>();
        for (const auto& [k, v] : j.items()) {
            const FieldInfo* f = cls->findField(k);
            if (!f) fail(p.path, "Transform." + k + ": unknown field");
            // Stores the address of the value inside the document; it is converted when the file
            // is built.
            p.transform.push_back({f, &v});
        }
        sortByDeclaration(*cls, p.transform);
    }

    // Resolves the class first, then matches each field name against it. Problems before the type
    // is known are reported by position ("Car: component 2"), later ones by type name.
    io::ComponentPlan component(const Json& j, const std::string& path, size_t index) {
        const std::string where = path + ": component " + std::to_string(index + 1);
        if (!j.is_object()) fail(where, "expected an object, got " + describe(j));
        auto t = j.find("type");
        if (t == j.end()) fail(where, "missing \"type\"");
        if (!t->is_string()) fail(where, "\"type\" must be a string, got " + describe(*t));
        const std::string type = t->get<std::string>();
        io::ComponentPlan c;
        c.cls = Reflection::find(type);
        const ClassInfo* componentBase = Reflection::of<Component>();
        // A registered class is not enough: it must also derive from Component, or addComponent()
        // would be given something else during the build.
        if (!c.cls || !componentBase || !c.cls->isA(componentBase))
            fail(path, "unknown component type \"" + type + "\"");
        if (c.cls == Reflection::of<Transform>())
            fail(path, "Transform is set with \"transform\", not listed as a component");
        // A class without a create function is refused here, before any object has been built.
        if (!c.cls->create) fail(path, "component type \"" + type + "\" cannot be made from a file");
        checkDuplicates(j, path + ": " + type);
        for (const auto& [k, v] : j.items()) {
            if (k == "type") continue;
            if (k != "fields") fail(path + ": " + type, "unknown key \"" + k + "\"");
            if (!v.is_object()) fail(path, type + ".fields: expected an object, got " + describe(v));
            checkDuplicates(v, path + ": " + type + ".fields");
            for (const auto& [name, fv] : v.items()) {
                const FieldInfo* f = c.cls->findField(name);
                if (!f) fail(path, type + "." + name + ": unknown field");
                c.fields.push_back({f, &fv});
            }
        }
        // Must follow the loop, since fields are collected in the order the document yields them.
        sortByDeclaration(*c.cls, c.fields);
        return c;
    }

    SceneFileData& d_;
};

// Notes keys that appear twice in one object (the parser would keep the last silently) and refuses
// nesting deeper than the limit.
class KeyWatcher {
public:
    explicit KeyWatcher(std::unordered_map<const void*, std::string>& out) : out_(out) {}

    // Called by the parser for each event. Returning true keeps the value; false would drop it
    // from the document.
    bool operator()(int, nlohmann::detail::parse_event_t ev, Json& parsed) {
        using E = nlohmann::detail::parse_event_t;
        switch (ev) {
        case E::object_start:
            // Each open object has its own frame, so the same key in a parent and its child is no
            // duplicate. Arrays get no frame but do count towards the depth.
            frames_.emplace_back();
            if (++depth_ > io::kMaxJsonDepth) throw TooDeep{};
            break;
        case E::array_start:
            if (++depth_ > io::kMaxJsonDepth) throw TooDeep{};
            break;
        case E::array_end: --depth_; break;
        case E::key: {
            Frame& f = frames_.back();
            const auto& k = parsed.get_ref<const std::string&>();
            // insert() reports false for a key already seen. Just the first repeat is kept: keys
            // a, b, b, a give "b".
            if (!f.keys.insert(k).second && f.duplicate.empty()) f.duplicate = k;
            break;
        }
        case E::object_end: {
            --depth_;
            Frame& f = frames_.back();
            // Recorded at the end of the object, when `parsed` is the object itself and its
            // storage has the address that duplicateIn() will look up.
            if (!f.duplicate.empty() && parsed.is_object())
                out_[&parsed.get_ref<const Json::object_t&>()] = std::move(f.duplicate);
            frames_.pop_back();
            break;
        }
        case E::value: break;
        }
        return true;
    }

private:
    struct Frame {
        std::unordered_set<std::string> keys;
        std::string duplicate;
    };
    std::vector<Frame> frames_;
    // Objects and arrays open at this point, counted from the document's root.
    int depth_ = 0;
    std::unordered_map<const void*, std::string>& out_;
};

} // namespace

// Parses the text, then checks its shape, and returns either data or an error. The three kinds of
// failure are caught here, so malformed content comes back as a message, not as an exception.
SceneParseResult parseSceneText(std::string_view text, std::string sourceName) {
    SceneParseResult r;
    // Exactly 64 MiB is still accepted. The check uses `sourceName` before it is moved away below.
    if (text.size() > kSceneFileMaxBytes) {
        r.error = sourceName + ": " + std::to_string(text.size()) + " bytes, more than the " +
                  std::to_string(kSceneFileMaxBytes >> 20) + " MiB a scene file may have";
        return r;
    }
    auto d = std::make_shared<SceneFileData>();
    d->source = std::move(sourceName);
    try {
        KeyWatcher watcher(d->duplicateKeys);
        // `true` makes syntax errors throw, which the last catch relies on; `false` makes comments
        // in the file a syntax error. Exceptions from the watcher pass through the parser.
        d->doc = Json::parse(text.begin(), text.end(), std::ref(watcher), true, false);
        // Runs once the document is in its final place, as the plans point into it.
        Shape(*d).file();
    } catch (const ParseFail& f) {
        r.error = f.message;
        return r;
    } catch (const TooDeep&) {
        r.error = d->source + ": nested deeper than " + std::to_string(io::kMaxJsonDepth) + " levels";
        return r;
    } catch (const Json::exception& e) {
        r.error = io::printable(d->source + ": " + jsonErrorText(e.what()));
        return r;
    }
    // Set only after both passes succeeded; on the error paths the half-filled data is freed with
    // `d`.
    r.data = std::move(d);
    return r;
}

SceneParseResult parseSceneFile(const std::string& path) {
    std::string text, err;
    // The size limit goes to the reader as well, so it applies before the text gets to the parser.
    if (!io::readTextFile(path, kSceneFileMaxBytes, text, err)) return {nullptr, path + ": " + err};
    return parseSceneText(text, path);
}

size_t sceneRootCount(const SceneFileData& data) { return data.roots.size(); }
size_t sceneObjectCount(const SceneFileData& data) { return data.objectCount; }

} // namespace engine
