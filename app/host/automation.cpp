/*
 * Drives a game host from JSON commands, one per line from a file or standard input, and answers
 * each non-blank line with one JSON line on standard output. A line goes from LineReader through
 * parseCommandLine() into a Value; handleCommand() finds the handler by "cmd" and puts "ok" before
 * the fields it returns. Handlers refuse by throwing AutomationError, which becomes an "ok": false
 * answer, so the loop carries on after a failed command. Reading lines does not advance the game:
 * frames run when a handler such as "frames", "wait" or "until" calls host_.frame(). After "quit",
 * runAutomation() calls shutdown() a second time, so the host must accept that.
 */
#include "app/host/automation.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <nlohmann/json.hpp>

#include "app/host/host.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/json_nesting.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_event.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

#include "engine/vehicle/vehicle_controller.hpp"
#include "game/content/bot.hpp"

namespace app {

using namespace engine;
using json = nlohmann::ordered_json;
using Answer = Automation::Answer;

// ---- JSON and values ------------------------------------------------------------------------------

namespace {

// Recurses once per nesting level, so the depth of the input has to be limited beforehand;
// parseCommandLine() does that on the raw text.
Value fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean: return Value(j.get<bool>());
    case json::value_t::number_integer: return Value(j.get<int64_t>());
    case json::value_t::number_unsigned: {
        const uint64_t u = j.get<uint64_t>();
        // The parser stores a plain 5 as unsigned, so ordinary counts come through here and become
        // Int. Above INT64_MAX the value turns into a double and loses exactness:
        // 18446744073709551615 becomes about 1.8446744073709552e19 instead of wrapping to -1.
        return u > uint64_t(INT64_MAX) ? Value(double(u)) : Value(int64_t(u));
    }
    case json::value_t::number_float: return Value(j.get<double>());
    case json::value_t::string: return Value(j.get<std::string>());
    case json::value_t::array: {
        Value::List l;
        for (const auto& e : j) l.push_back(fromJson(e));
        return Value(std::move(l));
    }
    case json::value_t::object: {
        Value::Map m;
        for (auto it = j.begin(); it != j.end(); ++it) m.emplace_back(it.key(), fromJson(it.value()));
        return Value(std::move(m));
    }
    // JSON null ends up here as None, which CommandArgs::value() treats as a missing argument.
    default: return Value();
    }
}

// Most reflected numbers are 32-bit floats; printing them as the shortest float keeps 0.7 from
// reading 0.699999988079071.
double tidy(double d) {
    if (!std::isfinite(d)) return d;
    if (d == 0) return 0.0;   // no "-0.0" in answers
    const float f = float(d);
    // A double that no float equals exactly, such as 0.1, keeps all its digits; only values that
    // survive the trip through float are shortened.
    if (double(f) != d) return d;
    char buf[32];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // float, so the float nearest 0.7 gives "0.7".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return d;
    // to_chars adds no terminating zero and strtod needs one, hence the copy into a string.
    // Parsing "0.7" as a double gives the value that JSON then prints as 0.7.
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

// A component has no path of its own and reports that of its game object. Null and other kinds of
// object give an empty string.
std::string pathOf(const Object* o) {
    if (!o) return {};
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().path();
    return {};
}

// Recurses through lists and maps. What JSON cannot express, such as a missing reference or a NaN,
// becomes null rather than an error.
json toJson(const Value& v) {
    switch (v.type()) {
    case Value::Type::None: return nullptr;
    case Value::Type::Bool: return v.asBool();
    case Value::Type::Int: return v.asInt();
    case Value::Type::Float: {
        const double d = v.asFloat();
        if (!std::isfinite(d)) return nullptr;   // JSON has no NaN or infinity
        return tidy(d);
    }
    case Value::Type::String: return v.asString();
    case Value::Type::Object: {
        // Inside lists and records a reference shows as the path of its object.
        const Object* o = v.asObject();
        return o ? json(pathOf(o)) : json(nullptr);
    }
    case Value::Type::Asset: {
        const auto& a = v.asAsset();
        if (!a) return nullptr;
        // An asset without a path is shown by its type in angle brackets, so it can still be told
        // from a null asset.
        return a->path.empty() ? json(std::string("<") + a->assetType() + ">") : json(a->path);
    }
    case Value::Type::List: {
        json arr = json::array();
        for (const auto& e : v.asList()) arr.push_back(toJson(e));
        return arr;
    }
    case Value::Type::Map: {
        // Appended, not inserted by key: an ordered object finds a key by searching all of them, which
        // made a record of n fields (the "prefs" answer) cost n squared. A repeated key keeps its last value.
        json obj = json::object();
        auto& fields = obj.get_ref<json::object_t&>();
        // The set holds views of the keys in the map being walked, so no key is copied just to
        // detect repeats.
        std::unordered_set<std::string_view> seen;
        for (const auto& [k, e] : v.asMap()) {
            // For the fields a=1, b=2, a=3 the second "a" is already in the set, so obj[k]
            // overwrites the first one in place and the result is {"a":3,"b":2}. The slow search
            // by key is paid for repeats alone.
            if (seen.insert(k).second) fields.emplace_back(k, toJson(e));
            else obj[k] = toJson(e);
        }
        return obj;
    }
    }
    return nullptr;
}

Value vec3(const Vec3& v) { return Value(Value::List{Value(v.x), Value(v.y), Value(v.z)}); }

Value stringList(const std::vector<std::string>& items) {
    Value::List l;
    for (const auto& s : items) l.emplace_back(s);
    return Value(std::move(l));
}

// The names carry their article so they fit straight into messages such as: "count" must be a
// number, not a string.
const char* jsonTypeName(const Value& v) {
    switch (v.type()) {
    case Value::Type::None: return "null";
    case Value::Type::Bool: return "a boolean";
    case Value::Type::Int:
    case Value::Type::Float: return "a number";
    case Value::Type::String: return "a string";
    case Value::Type::List: return "a list";
    case Value::Type::Map: return "an object";
    default: return v.typeName();
    }
}

} // namespace

// Quotes inside the text are not escaped here; dump() escapes the whole message when the answer is
// written.
std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// ---- arguments ------------------------------------------------------------------------------------

const Value& CommandArgs::value(std::string_view key) const {
    // An explicit null counts as missing, so {"path":null} fails with the same message as leaving
    // "path" out. The typed getters that take no default go through here and inherit this rule.
    const Value* v = find(key);
    if (!v || v->isNone()) throw AutomationError("missing argument " + inQuotes(key));
    return *v;
}

std::string CommandArgs::string(std::string_view key) const {
    const Value& v = value(key);
    if (v.type() != Value::Type::String)
        throw AutomationError(inQuotes(key) + " must be a string, not " + jsonTypeName(v));
    return v.asString();
}

// The default stands in for an absent key and not for a bad value: a present argument of the wrong
// type still throws. The other overloads with a default work the same way.
std::string CommandArgs::string(std::string_view key, const std::string& def) const {
    return has(key) ? string(key) : def;
}

double CommandArgs::number(std::string_view key) const {
    const Value& v = value(key);
    if (!v.isNumber()) throw AutomationError(inQuotes(key) + " must be a number, not " + jsonTypeName(v));
    return v.asFloat();
}

double CommandArgs::number(std::string_view key, double def) const { return has(key) ? number(key) : def; }

int64_t CommandArgs::integer(std::string_view key) const {
    const Value& v = value(key);
    if (v.type() == Value::Type::Int) return v.asInt();
    // Accepts a float that is whole, so 3.0 counts as 3 while 2.5 is refused. The bound lies below
    // 2^53, where doubles still hold whole numbers exactly, and it keeps infinity, which equals
    // its own floor, away from the integer cast.
    if (v.type() == Value::Type::Float && std::floor(v.asFloat()) == v.asFloat() && std::fabs(v.asFloat()) < 9e15)
        return int64_t(v.asFloat());
    // A number that fails is quoted by value, since "not a number" would be misleading for 2.5;
    // other types are named.
    throw AutomationError(inQuotes(key) + " must be a whole number, not " +
                          (v.isNumber() ? v.toString() : std::string(jsonTypeName(v))));
}

int64_t CommandArgs::integer(std::string_view key, int64_t def) const { return has(key) ? integer(key) : def; }

// Nothing is converted: 1, 0 and "true" are refused, so a script has to send a real JSON boolean.
bool CommandArgs::boolean(std::string_view key) const {
    const Value& v = value(key);
    if (v.type() != Value::Type::Bool) throw AutomationError(inQuotes(key) + " must be true or false, not " + jsonTypeName(v));
    return v.asBool();
}

bool CommandArgs::boolean(std::string_view key, bool def) const { return has(key) ? boolean(key) : def; }

// ---- objects --------------------------------------------------------------------------------------

namespace {

// The result has at least one part, even for empty input, which is why resolvePath() may read
// parts[0] unchecked. Empty parts are kept: "a/" gives "a" and "", because the loop also runs with
// start equal to the size. The parts are views into the argument, so its text must outlive them.
std::vector<std::string_view> splitSlash(std::string_view p) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string_view::npos) slash = p.size();
        parts.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Returns the first match in child order. Objects already being destroyed are passed over, so a
// replacement with the same name can be found while the old one is still listed.
GameObject* childNamed(const GameObject& parent, std::string_view name) {
    for (Transform* c : parent.transform().children())
        if (c->gameObject().name() == name && !c->gameObject().isDestroying()) return &c->gameObject();
    return nullptr;
}

// Roots of the active scene first, then the roots kept across loads.
std::vector<GameObject*> rootsInOrder() {
    // This only filters, so the order stated above is whatever GameObject::allObjects() delivers.
    // It decides which of two roots with the same name a path refers to.
    std::vector<GameObject*> roots;
    for (GameObject* g : GameObject::allObjects())
        if (!g->transform().parent() && !g->isDestroying()) roots.push_back(g);
    return roots;
}

// Component types that are not registered for reflection still get an entry, under the general
// name.
std::string componentName(const Component& c) {
    if (const ClassInfo* cls = Reflection::classOf(c)) return cls->name;
    return "Component";
}

Value componentNames(const GameObject& g) {
    Value::List l;
    for (const auto& c : g.components())
        if (!c->isDestroying()) l.emplace_back(componentName(*c));
    return Value(std::move(l));
}

const ClassInfo& classNamed(const std::string& name) {
    const ClassInfo* cls = Reflection::find(name);
    if (!cls) throw AutomationError("no class " + inQuotes(name));
    return *cls;
}

// A class can be registered and still have no isInstance; such a class is refused here, before any
// object is searched for it.
const ClassInfo& componentClass(const std::string& name) {
    const ClassInfo& cls = classNamed(name);
    if (!cls.isInstance) throw AutomationError(inQuotes(name) + " is not a component class");
    return cls;
}

// The reflected class of an object's own type, or the one asked for when its type is not registered.
const ClassInfo& classFor(const Object& o, const ClassInfo& fallback) {
    // When a component was found by the name of a base class, this lets the caller use the fields
    // and methods of its real class.
    const ClassInfo* cls = Reflection::classOf(o);
    return cls ? *cls : fallback;
}

// Reflection takes an untyped pointer. It is made from an Object& here, so an accessor has to cast
// it back to Object* before going to the derived type; a direct cast could give the wrong address
// under multiple inheritance.
void* selfOf(Object& o) { return static_cast<void*>(&o); }

// Describes the game object behind a reference, and for a component adds which one was meant.
// Null, or an object that is neither a game object nor a component, gives "path": null instead of
// an error.
Answer referenceAnswer(const Object* o) {
    if (!o) return Answer{{"path", Value()}};
    const GameObject* g = dynamic_cast<const GameObject*>(o);
    const Component* c = dynamic_cast<const Component*>(o);
    if (c) g = &c->gameObject();
    if (!g) return Answer{{"path", Value()}};
    Answer a = Automation::describe(*g);
    if (c) a.emplace_back("component", Value(componentName(*c)));
    return a;
}

// Strings for object parameters are paths, so scripts can hand an object to an operation.
std::vector<Value> prepareArgs(const MethodInfo& m, const Value::List& args) {
    std::vector<Value> out(args.begin(), args.end());
    // Both bounds are needed because the list and the parameters are separate vectors. The callers
    // pick a method with a matching count first, so normally the two are equally long.
    for (size_t i = 0; i < out.size() && i < m.params.size(); ++i) {
        const TypeDesc* p = m.params[i];
        // Only a string given for a reference parameter is taken as a path. A string for a string
        // parameter passes through unchanged, even if it looks like a path.
        if (p->kind != Kind::Ref || out[i].type() != Value::Type::String) continue;
        std::string why;
        GameObject* g = Automation::resolvePath(out[i].asString(), why);
        if (!g) throw AutomationError("argument " + std::to_string(i + 1) + ": " + why);
        Object* chosen = nullptr;
        // The game object itself is tried before its components, so a parameter that accepts both
        // receives the game object. Otherwise the first component the parameter accepts is used.
        if (p->accepts(g)) {
            chosen = g;
        } else {
            for (const auto& c : g->components())
                if (p->accepts(c.get())) {
                    chosen = c.get();
                    break;
                }
        }
        if (!chosen) throw AutomationError("argument " + std::to_string(i + 1) + ": " + g->path() + " is not of the right type");
        out[i] = Value(chosen);
    }
    return out;
}

// Finds the overload by name and argument count; types are not compared, so of two with equal
// counts the first in the list wins. nameExists is set but never cleared, so a caller can start it
// at false, search several classes in turn and still tell a wrong count from an unknown name.
const MethodInfo* pickMethod(const std::vector<MethodInfo>& methods, const std::string& name, size_t argc,
                             bool& nameExists) {
    for (const auto& m : methods)
        if (m.name == name) {
            nameExists = true;
            if (m.params.size() == argc) return &m;
        }
    return nullptr;
}

// Overloads with one and three parameters give "1 or 3". An empty string means the list has no
// method of that name.
std::string arities(const std::vector<MethodInfo>& methods, const std::string& name) {
    std::string s;
    for (const auto& m : methods)
        if (m.name == name) s += (s.empty() ? "" : " or ") + std::to_string(m.params.size());
    return s;
}

// An operation without a declared result answers with no fields, while one that has a result but
// returned nothing answers "value": null. A returned object is given as its path alone, not the
// full description that "get" produces.
Answer callResult(const MethodInfo& m, const Value& ret) {
    if (!m.result && ret.isNone()) return {};
    if (ret.type() == Value::Type::Object) {
        Answer a;
        a.emplace_back("value", ret.asObject() ? Value(pathOf(ret.asObject())) : Value());
        return a;
    }
    return Answer{{"value", ret}};
}

// Each level spends one unit of depth: with 2 the answer holds the node, its children and its
// grandchildren. At 0 the "children" key is left out, but "childCount" still shows that there was
// more below.
Value treeNode(const GameObject& g, int depth) {
    Value::Map m;
    m.emplace_back("name", Value(g.name()));
    m.emplace_back("active", Value(g.activeInHierarchy()));
    m.emplace_back("activeSelf", Value(g.activeSelf()));
    m.emplace_back("components", componentNames(g));
    m.emplace_back("childCount", Value(g.transform().childCount()));
    if (depth > 0) {
        Value::List children;
        for (Transform* c : g.transform().children())
            if (!c->gameObject().isDestroying()) children.push_back(treeNode(c->gameObject(), depth - 1));
        m.emplace_back("children", Value(std::move(children)));
    }
    return Value(std::move(m));
}

// Throws instead of returning null, so the preference commands need no check of their own and
// answer with an error when no store is open.
PreferenceStore& store() {
    PreferenceStore* s = PreferenceStore::current();
    if (!s) throw AutomationError("no preference store is open");
    return *s;
}

} // namespace

// A path starting with "//" may begin at an object anywhere; "/A/B" and "A/B" both begin at a
// root. The first object matching the first part is final: "//A/B" fails if that A has no B, even
// if another A has one. On failure the result is null and why holds the message; on success why is
// left alone.
GameObject* Automation::resolvePath(std::string_view path, std::string& why) {
    if (path.empty() || path == "/" || path == "//") {
        why = "empty path";
        return nullptr;
    }
    GameObject* current = nullptr;
    std::vector<std::string_view> parts;
    if (path.starts_with("//")) {
        parts = splitSlash(path.substr(2));
        for (GameObject* g : GameObject::allObjects())
            if (g->name() == parts[0] && !g->isDestroying()) {
                current = g;
                break;
            }
        if (!current) {
            why = "no object named " + inQuotes(parts[0]) + " in scene " + inQuotes(SceneManager::activeSceneName()) +
                  " or among the objects kept across loads";
            return nullptr;
        }
    } else {
        parts = splitSlash(path.starts_with("/") ? path.substr(1) : path);
        for (GameObject* r : rootsInOrder())
            if (r->name() == parts[0]) {
                current = r;
                break;
            }
        if (!current) {
            why = "no root object " + inQuotes(parts[0]) + " in scene " + inQuotes(SceneManager::activeSceneName()) +
                  " or among the objects kept across loads";
            return nullptr;
        }
    }
    // Starts at 1 because parts[0] has already been matched. After a trailing slash the last part
    // is empty, so "A/" looks for a child with an empty name.
    for (size_t i = 1; i < parts.size(); ++i) {
        GameObject* next = childNamed(*current, parts[i]);
        if (!next) {
            why = "no object " + inQuotes(parts[i]) + " under " + current->path();
            return nullptr;
        }
        current = next;
    }
    return current;
}

GameObject& Automation::objectAt(const CommandArgs& args, std::string_view key) const {
    const std::string path = args.string(key);
    std::string why;
    GameObject* g = resolvePath(path, why);
    if (!g) throw AutomationError(why);
    return *g;
}

// With a path, the component must be on that object. Without one, the first object in allObjects()
// order that has the component is used, which suits components that exist once. The class name is
// checked first, so a misspelt class is reported before a bad path.
Component& Automation::componentFor(const CommandArgs& args) const {
    const std::string name = args.string("component");
    const ClassInfo& cls = componentClass(name);
    if (args.has("path")) {
        GameObject& g = objectAt(args);
        if (Component* c = g.getComponent(cls)) return *c;
        std::string list;
        for (const auto& c : g.components()) list += (list.empty() ? "" : ", ") + componentName(*c);
        throw AutomationError(g.path() + " has no " + name + " (it has " + list + ")");
    }
    for (GameObject* g : GameObject::allObjects())
        if (!g->isDestroying())
            if (Component* c = g->getComponent(cls)) return *c;
    throw AutomationError("no object has a " + name + " component");
}

Answer Automation::describe(const GameObject& g) {
    Answer a;
    a.emplace_back("path", Value(g.path()));
    a.emplace_back("name", Value(g.name()));
    a.emplace_back("tag", Value(g.tag()));
    a.emplace_back("active", Value(g.activeInHierarchy()));
    a.emplace_back("activeSelf", Value(g.activeSelf()));
    // An object that belongs to no scene reports an empty name, so the key is present either way.
    a.emplace_back("scene", Value(g.scene() ? g.scene()->name() : std::string()));
    const Transform& t = g.transform();
    a.emplace_back("position", vec3(t.position()));
    a.emplace_back("rotation", vec3(t.eulerAngles()));
    a.emplace_back("scale", vec3(t.lossyScale()));
    a.emplace_back("components", componentNames(g));
    // From here on a field appears only if the object has the component in question, so a script
    // has to expect these keys to be absent.
    if (auto* text = g.getComponent<Text>()) a.emplace_back("text", Value(text->text));
    if (auto* image = g.getComponent<Image>()) a.emplace_back("fill", Value(image->fillAmount()));
    if (auto* sel = g.getComponent<Selectable>()) a.emplace_back("interactable", Value(sel->isInteractable()));
    if (auto* slider = g.getComponent<Slider>()) a.emplace_back("value", Value(slider->value()));
    return a;
}

// ---- the loop helpers -----------------------------------------------------------------------------

bool Automation::runUntil(const std::function<bool()>& done, double seconds, int64_t& frames) {
    // The count is written on every way out, so callers can report it after a timeout too. False
    // means either that time ran out or that the host is stopping; the caller has to ask
    // host_.shouldStop() to tell them apart.
    frames = 0;
    const double start = Time::unscaledTimeExact();
    // A hair of slack so 0.5 s at 1/60 s per frame is 30 frames, not 31.
    const double end = start + seconds - 1e-9;
    for (;;) {
        // The condition comes before the clock, so one that already holds costs 0 frames, and one
        // that becomes true in the very frame that passes the deadline still counts as met.
        if (done()) return true;
        if (Time::unscaledTimeExact() >= end) return false;
        if (host_.shouldStop()) return false;
        host_.frame();
        ++frames;
    }
}

// ---- the command table ----------------------------------------------------------------------------

Automation::Automation(GameHost& host) : host_(host) {
    addBuiltins();
    addInputCommands();
}

// A second registration under the same name replaces the first. The constructor adds the built-in
// commands before the input commands, so on a clash the latter would win.
void Automation::addCommand(std::string name, Handler handler) { commands_[std::move(name)] = std::move(handler); }

bool Automation::hasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

// Fills command on success and error on failure, never both. Only the form of the line is judged
// here; whether "cmd" exists is left to handleCommand().
bool parseCommandLine(std::string_view line, Value& command, std::string& error) {
    // This has to come before parsing: fromJson() recurses once per level, and a line made of many
    // thousands of "[" could use up the stack.
    if (std::string deep = jsonNestingError(line); !deep.empty()) {
        error = "bad JSON: " + deep;
        return false;
    }
    json parsed;
    try {
        parsed = json::parse(line.begin(), line.end());
    } catch (const json::exception& e) {   // a syntax error, or a number past a double's range
        error = std::string("bad JSON: ") + e.what();
        return false;
    }
    // Valid JSON such as 5 or [1] gets this far but has no place for "cmd".
    if (!parsed.is_object()) {
        error = "a command is a JSON object, like {\"cmd\":\"scene\"}";
        return false;
    }
    command = fromJson(parsed);
    return true;
}

std::string Automation::handleLine(std::string_view line) {
    Value command;
    if (std::string why; !parseCommandLine(line, command, why)) {
        json answer = json::object();
        answer["ok"] = false;
        answer["error"] = why;
        // The error text may quote bytes of the bad line, and by default dump() throws on invalid
        // UTF-8; the replace handler writes a substitute character instead. An indent of -1 keeps
        // the answer on one line, which the line protocol depends on.
        return answer.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    return handleCommand(command);
}

std::string Automation::handleCommand(const Value& command) {
    json answer = json::object();
    auto fail = [&](const std::string& why) {
        // Starts again from an empty object, because an exception while the fields are converted
        // can come after "ok": true and some fields were already stored.
        answer = json::object();
        answer["ok"] = false;
        answer["error"] = why;
    };
    const Value* name = command.find("cmd");
    if (!name || name->type() != Value::Type::String) {
        fail(name ? "\"cmd\" must be a string" : "missing \"cmd\"");
    } else if (auto it = commands_.find(name->asString()); it == commands_.end()) {
        fail("unknown command " + inQuotes(name->asString()));
    } else {
        try {
            const Answer fields = it->second(CommandArgs(command));
            answer["ok"] = true;
            // Fields are stored by key, so a repeated name keeps its last value, and a handler
            // that returned a field called "ok" would overwrite the one set above.
            for (const auto& [k, v] : fields) answer[k] = toJson(v);
        } catch (const AutomationError& e) {
            fail(e.what());
        } catch (const std::exception& e) {
            // Exceptions from the engine know nothing of the command, so its name is put in front.
            // Messages of AutomationError are written for the script and pass unchanged.
            fail(name->asString() + " failed: " + e.what());
        }
    }
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Handlers that capture this are stored in the object's own command table, so the Automation has
// to stay at one address for as long as they can be called.
void Automation::addBuiltins() {
    addCommand("scene", [](const CommandArgs&) { return Answer{{"scene", Value(SceneManager::activeSceneName())}}; });

    addCommand("frames", [this](const CommandArgs& a) {
        const int64_t n = a.integer("count");
        if (n < 0 || n > 10'000'000) throw AutomationError("\"count\" must be from 0 to 10000000, not " + std::to_string(n));
        int64_t ran = 0;
        while (ran < n && !host_.shouldStop()) {
            host_.frame();
            ++ran;
        }
        // Ending early is an error and not a smaller count. If the stop comes in the last
        // requested frame, ran equals n and the command succeeds.
        if (ran < n) throw AutomationError("the run ended after " + std::to_string(ran) + " of " + std::to_string(n) + " frames");
        return Answer{{"frames", Value(ran)}};
    });

    addCommand("wait", [this](const CommandArgs& a) {
        const double s = a.number("seconds");
        // Written as !(s >= 0) because NaN fails every comparison: it is refused here, while s < 0
        // would let it through.
        if (!(s >= 0) || s > 86400) throw AutomationError("\"seconds\" must be from 0 to 86400");
        int64_t frames = 0;
        // The condition never holds, so this runs until the time is up or the host stops. The
        // result is false in both cases, hence the separate check that follows.
        runUntil([] { return false; }, s, frames);
        if (host_.shouldStop()) throw AutomationError("the run ended during the wait");
        return Answer{{"frames", Value(frames)}, {"unscaledTime", Value(Time::unscaledTime())}};
    });

    addCommand("until", [this](const CommandArgs& a) {
        const double timeout = a.number("timeout", 10.0);
        if (!(timeout >= 0) || timeout > 86400) throw AutomationError("\"timeout\" must be from 0 to 86400 seconds");
        std::function<bool()> cond;
        std::string what;
        // The two has() calls are equal both when neither key is given and when both are, so one
        // comparison enforces exactly one.
        if (a.has("scene") == a.has("path")) throw AutomationError("until needs either \"scene\" or \"path\"");
        if (a.has("scene")) {
            const std::string scene = a.string("scene");
            cond = [scene] { return SceneManager::activeSceneName() == scene; };
            what = "scene " + inQuotes(scene);
        } else {
            const std::string path = a.string("path");
            const bool active = a.boolean("active", true);
            // The path is resolved anew at each check, since frames run in between and may create
            // or destroy the object; a kept pointer could dangle.
            cond = [path, active] {
                std::string why;
                GameObject* g = resolvePath(path, why);
                // An object that cannot be found counts as inactive. Waiting with "active": false
                // therefore also ends when the object is destroyed, and a mistyped path succeeds
                // at once with 0 frames.
                return (g && g->activeInHierarchy()) == active;
            };
            what = path + (active ? " to be active" : " to be inactive");
        }
        int64_t frames = 0;
        if (runUntil(cond, timeout, frames)) return Answer{{"frames", Value(frames)}};
        std::string why = "timed out after " + std::to_string(frames) + " frames waiting for " + what;
        if (a.has("scene")) why += " (the scene is " + inQuotes(SceneManager::activeSceneName()) + ")";
        // runUntil() returns false for a stop as well, so the timeout text is replaced when the
        // run itself has ended.
        if (host_.shouldStop()) why = "the run ended while waiting for " + what;
        throw AutomationError(why);
    });

    addCommand("get", [this](const CommandArgs& a) {
        if (!a.has("component") && !a.has("field")) return describe(objectAt(a));
        // Reached as soon as one of the two keys is given, so "component" alone fails with a
        // missing "field", and "field" alone with a missing "component".
        const std::string field = a.string("field");
        Component& c = componentFor(a);
        const ClassInfo& cls = classFor(c, componentClass(a.string("component")));
        Value out;
        std::string err;
        if (!getFieldPath(cls, selfOf(c), field, out, err)) throw AutomationError(c.gameObject().path() + ": " + err);
        if (out.type() == Value::Type::Object) return referenceAnswer(out.asObject());
        Answer ans{{"value", out}};
        return ans;
    });

    addCommand("set", [this](const CommandArgs& a) {
        const std::string field = a.string("field");
        const Value& v = a.value("value");
        Component& c = componentFor(a);
        const ClassInfo& cls = classFor(c, componentClass(a.string("component")));
        // Normally there is just this one candidate, the value as sent. Several arise only when a
        // path is written to a reference field.
        std::vector<Value> candidates{v};
        if (v.type() == Value::Type::String) {
            // A reference field takes a path: the object, or the first of its components the field accepts.
            Value current;
            std::string ignored;
            // Whether the field is a reference is told from the value it holds now. If the read
            // fails, the string stays the only candidate and setFieldPath() reports the problem.
            if (getFieldPath(cls, selfOf(c), field, current, ignored) && current.type() == Value::Type::Object) {
                std::string why;
                GameObject* g = resolvePath(v.asString(), why);
                if (!g) throw AutomationError(why);
                candidates = {Value(static_cast<Object*>(g))};
                for (const auto& comp : g->components()) candidates.emplace_back(static_cast<Object*>(comp.get()));
            }
        }
        std::string err;
        bool written = false;
        for (const Value& candidate : candidates) {
            std::string e;
            if ((written = setFieldPath(cls, selfOf(c), field, candidate, e))) break;
            // Keeps the first error, which concerns the value or game object the script named.
            // Later ones are about components it never mentioned.
            if (err.empty()) err = e;
        }
        if (!written)
            throw AutomationError(c.gameObject().path() + " " + componentName(c) + "." + field + ": " + err);
        Value out;
        // The answer is read back from the field rather than echoed, so it shows what the
        // component holds after the write, including any change made by a setter.
        getFieldPath(cls, selfOf(c), field, out, err);
        if (out.type() == Value::Type::Object) return referenceAnswer(out.asObject());
        return Answer{{"value", out}};
    });

    addCommand("static", [](const CommandArgs& a) {
        const std::string className = a.string("class");
        const std::string field = a.string("field");
        const ClassInfo& cls = classNamed(className);
        const FieldInfo* f = cls.findStaticField(field);
        if (!f) throw AutomationError(className + " has no static field or property " + inQuotes(field));
        if (a.has("value")) {
            const Value& v = a.value("value");
            std::string err;
            // Static fields belong to no instance, hence the null pointer.
            if (!f->access->set(nullptr, v, err)) throw AutomationError(className + "." + field + ": " + err);
        }
        // Read after a possible write, so the same answer serves for reading and for writing.
        const Value out = f->access->get(nullptr);
        if (out.type() == Value::Type::Object) {
            Answer ans = referenceAnswer(out.asObject());
            return ans;
        }
        return Answer{{"value", out}};
    });

    // The keys choose the target: "class" alone means a static operation, "component" with or
    // without "path" means that component, and "path" alone means the game object itself.
    addCommand("call", [this](const CommandArgs& a) {
        const std::string method = a.string("method");
        Value::List args;
        if (a.has("args")) {
            const Value& v = a.value("args");
            if (v.type() != Value::Type::List) throw AutomationError("\"args\" must be a list");
            args = v.asList();
        }
        bool exists = false;
        if (!a.has("component") && !a.has("path")) {
            const std::string className = a.string("class");
            const ClassInfo& cls = classNamed(className);
            const MethodInfo* m = pickMethod(cls.staticMethods, method, args.size(), exists);
            if (!m) {
                // Base classes are tried if the class itself has no overload with this many
                // arguments. Unlike in C++, a method in the derived class does not hide a base
                // overload with a different count.
                for (const ClassInfo* b = cls.base; b && !m; b = b->base) m = pickMethod(b->staticMethods, method, args.size(), exists);
            }
            if (!m) {
                if (exists)
                    throw AutomationError(className + "." + method + " takes " + arities(cls.staticMethods, method) +
                                          " argument(s), not " + std::to_string(args.size()));
                throw AutomationError(className + " has no static operation " + inQuotes(method));
            }
            Value ret;
            std::string err;
            // prepareArgs() throws on a path it cannot resolve, so in that case the operation has
            // not run at all.
            if (!m->call(nullptr, prepareArgs(*m, args), ret, err)) throw AutomationError(className + "." + method + ": " + err);
            return callResult(*m, ret);
        }
        Object* target = nullptr;
        const ClassInfo* cls = nullptr;
        if (a.has("component")) {
            Component& c = componentFor(a);
            target = &c;
            cls = &classFor(c, componentClass(a.string("component")));
        } else {
            GameObject& g = objectAt(a);
            target = &g;
            cls = Reflection::classOf(g);
            if (!cls) throw AutomationError("GameObject is not registered");
        }
        const MethodInfo* m = nullptr;
        // The same walk as for static operations, from the object's own class towards its bases.
        // The exists flag carries over from class to class and selects the error message below.
        for (const ClassInfo* c = cls; c && !m; c = c->base) m = pickMethod(c->methods, method, args.size(), exists);
        if (!m) {
            if (exists) throw AutomationError(cls->name + "." + method + " takes a different number of arguments than " + std::to_string(args.size()));
            throw AutomationError(cls->name + " has no operation " + inQuotes(method));
        }
        Value ret;
        std::string err;
        if (!m->call(selfOf(*target), prepareArgs(*m, args), ret, err)) throw AutomationError(cls->name + "." + method + ": " + err);
        return callResult(*m, ret);
    });

    // No match is not an error: the answer is then an empty list.
    addCommand("find", [](const CommandArgs& a) {
        if (a.has("name") == a.has("component")) throw AutomationError("find needs either \"name\" or \"component\"");
        std::vector<std::string> paths;
        if (a.has("name")) {
            const std::string name = a.string("name");
            for (GameObject* g : GameObject::allObjects())
                if (g->name() == name && !g->isDestroying()) paths.push_back(g->path());
        } else {
            const ClassInfo& cls = componentClass(a.string("component"));
            for (GameObject* g : GameObject::allObjects())
                if (!g->isDestroying() && g->getComponent(cls)) paths.push_back(g->path());
        }
        return Answer{{"paths", stringList(paths)}};
    });

    addCommand("tree", [this](const CommandArgs& a) {
        const int64_t depth = a.integer("depth", 2);
        // The limit also bounds the recursion in treeNode() and makes the cast to int lossless.
        if (depth < 0 || depth > 64) throw AutomationError("\"depth\" must be from 0 to 64");
        // With a path "tree" is a single node; without one it is a list of roots and comes with
        // the scene name.
        if (a.has("path")) return Answer{{"tree", treeNode(objectAt(a), int(depth))}};
        Value::List roots;
        for (GameObject* r : rootsInOrder()) roots.push_back(treeNode(*r, int(depth)));
        return Answer{{"scene", Value(SceneManager::activeSceneName())}, {"tree", Value(std::move(roots))}};
    });

    addCommand("time", [](const CommandArgs&) {
        return Answer{{"time", Value(Time::time())},
                      {"unscaledTime", Value(Time::unscaledTime())},
                      {"timeSinceLevelLoad", Value(Time::timeSinceLevelLoad())},
                      {"timeScale", Value(Time::timeScale())},
                      {"frameCount", Value(Time::frameCount())}};
    });

    addCommand("setting", [](const CommandArgs& a) {
        const std::string key = a.string("key");
        const Value& v = a.value("value");
        std::string err;
        if (!Settings::current().set(key, v, err)) throw AutomationError(err);
        // Read back from the settings instead of repeating the argument, so the script sees the
        // value now in force.
        return Answer{{"key", Value(key)}, {"value", Settings::current().value(key)}};
    });

    // Takes a copy of the record without clearing it, so events already reported appear again in
    // the next answer. A script looking for new ones has to compare with an earlier answer.
    addCommand("platform", [](const CommandArgs&) {
        const PlatformRecord& r = PlatformRecord::current();
        Value::List notes;
        for (const auto& n : r.notifications)
            notes.emplace_back(Value::Map{{"id", Value(n.id)}, {"title", Value(n.title)}, {"text", Value(n.text)}});
        Value::List sounds;
        for (const auto& s : r.sounds)
            sounds.emplace_back(Value::Map{{"clip", Value(s.clip)}, {"source", Value(s.source)}, {"time", Value(s.time)},
                                           {"frame", Value(s.frame)}});
        Value::List resolutions;
        for (const auto& c : r.resolutions)
            resolutions.emplace_back(Value::Map{{"width", Value(c.width)}, {"height", Value(c.height)},
                                                {"fullScreen", Value(c.fullScreen)}, {"time", Value(c.time)}});
        return Answer{{"vibrations", Value(r.vibrations)},
                      {"openedUrls", stringList(r.openedUrls)},
                      {"refusedUrls", stringList(r.refusedUrls)},
                      {"resolution", Value(Value::List{Value(Device::screenWidth()), Value(Device::screenHeight())})},
                      {"resolutions", Value(std::move(resolutions))},
                      {"notifications", Value(std::move(notes))},
                      {"lowMemoryWarnings", Value(r.lowMemoryWarnings)},
                      {"log", stringList(Log::recent())},
                      {"sounds", Value(std::move(sounds))},
                      {"soundCount", Value(r.soundCount)}};
    });

    addCommand("prefs", [](const CommandArgs&) {
        Value::Map all;
        for (const auto& e : store().entries()) {
            Value v;
            if (const auto* i = std::get_if<std::int32_t>(&e.value)) v = Value(int(*i));
            else if (const auto* f = std::get_if<float>(&e.value)) v = Value(*f);
            else v = Value(std::get<std::string>(e.value));
            // Each value is wrapped in an object keyed by its stored type, so an int 1 and a float
            // 1 stay distinguishable in JSON.
            all.emplace_back(e.key, Value(Value::Map{{prefTypeName(e.type()), v}}));
        }
        return Answer{{"prefs", Value(std::move(all))}};
    });

    addCommand("setpref", [](const CommandArgs& a) {
        const std::string key = a.string("key");
        if (key.empty()) throw AutomationError("\"key\" must not be empty");
        // Adding up the flags catches both mistakes: no value gives 0, and "int" together with
        // "float" gives 2.
        const int kinds = int(a.has("int")) + int(a.has("float")) + int(a.has("string"));
        if (kinds != 1) throw AutomationError("setpref needs exactly one of \"int\", \"float\" or \"string\"");
        PreferenceStore& s = store();
        if (a.has("int")) {
            const int64_t v = a.integer("int");
            // Checked before the cast, so 2147483648 is refused instead of being stored as a
            // different number.
            if (v < INT32_MIN || v > INT32_MAX) throw AutomationError("\"int\" must fit in 32 bits, not " + std::to_string(v));
            s.setInt(key, int32_t(v));
        } else if (a.has("float")) {
            const double v = a.number("float");
            // The test is made on the converted value: 1e39 is finite as a double but exceeds the
            // largest float, about 3.4e38.
            if (!std::isfinite(float(v))) throw AutomationError("\"float\" is out of range for a 32-bit float");
            s.setFloat(key, float(v));
        } else {
            s.setString(key, a.string("string"));
        }
        return Answer{};
    });

    addCommand("delpref", [](const CommandArgs& a) {
        const std::string key = a.string("key");
        PreferenceStore& s = store();
        // Has to be asked before the deletion. Deleting an unknown key is not an error and answers
        // "existed": false.
        const bool existed = s.hasKey(key);
        s.deleteKey(key);
        return Answer{{"existed", Value(existed)}};
    });

    addCommand("analytics", [this](const CommandArgs&) { return Answer{{"events", Value(host_.records().get("analytics"))}}; });
    addCommand("ads", [this](const CommandArgs&) { return Answer{{"ads", Value(host_.records().get("ads"))}}; });
    addCommand("notifications", [this](const CommandArgs&) {
        return Answer{{"notifications", Value(host_.records().get("notifications"))}};
    });

    // The lambda has no return statement, so its result type must be spelled out to fit the
    // handler type. A missing or non-string "file" is reported before the refusal.
    addCommand("screenshot", [](const CommandArgs& a) -> Answer {
        a.string("file");
        throw AutomationError("screenshots need the window; this run is headless");
    });

    addCommand("bot", [](const CommandArgs& a) -> Answer {
        const bool on = a.boolean("on");
        GameObject* player = nullptr;
        // Several objects may carry the tag, so the first one that also has a VehicleController is
        // taken.
        for (GameObject* g : GameObject::findGameObjectsWithTag("Player"))
            if (g->getComponent<VehicleController>()) {
                player = g;
                break;
            }
        if (!player) throw AutomationError("no player vehicle: no active object tagged \"Player\" has a VehicleController");
        if (!on) {
            game::stopBot(*player);
            return Answer{{"path", Value(player->path())}, {"on", Value(false)}};
        }
        // An empty string means the bot has started; any other text is the reason it could not and
        // goes to the script.
        const std::string why = game::startBot(*player);
        if (!why.empty()) throw AutomationError(why);
        return Answer{{"path", Value(player->path())}, {"on", Value(true)}};
    });

    // The host is shut down before the answer is written. The flag then makes runAutomation()
    // leave its loop once that answer is out.
    addCommand("quit", [this](const CommandArgs&) {
        host_.shutdown();
        finished_ = true;
        return Answer{};
    });
}

// ---- reading commands -----------------------------------------------------------------------------

namespace {

// 4 << 20 is 4194304 bytes. runAutomation() passes this through int when reading the setting, so a
// larger value must still fit there.
constexpr int64_t kMaxLineBytes = int64_t(4) << 20;

// Lines from a file descriptor, waking up regularly so a termination signal is seen while waiting.
// Each byte is searched once (a long line arriving in pieces is not searched again from its start),
// and a line over `maxBytes` is dropped as it arrives and reported as TooLong.
class LineReader {
public:
    // The descriptor is borrowed, not owned; runAutomation() closes it.
    LineReader(int fd, size_t maxBytes) : fd_(fd), maxBytes_(maxBytes) {}
    // The string passed to next() is filled for Line and left as it was for the other results.
    // Waiting means nothing has arrived yet and the caller should check for a stop and call again.
    enum class Result { Line, End, Waiting, TooLong };

    // Bytes already in the buffer are searched before anything is read, so several lines that
    // arrived together are handed out one per call without waiting in poll().
    Result next(std::string& line) {
        for (;;) {
            if (const size_t nl = buf_.find('\n', scanned_); nl != std::string::npos) {
                // The length alone is not enough once the head of a line has been dropped. With a
                // limit of 10, a 25-byte line arriving as 15 and then 10 bytes leaves a rest of
                // 10, which looks acceptable, and only skipping_ shows that it belongs to a
                // refused line.
                const bool tooLong = skipping_ || nl - start_ > maxBytes_;
                // Copied out before compact(), which may erase these bytes.
                if (!tooLong) line.assign(buf_, start_, nl - start_);
                start_ = scanned_ = nl + 1;
                compact();
                if (tooLong) {
                    skipping_ = false;
                    return Result::TooLong;
                }
                // Accepts lines ending in "\r\n". The length was checked before this, so the "\r"
                // counts towards the limit.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return Result::Line;
            }
            // Everything buffered has now been searched, so the next search begins at the bytes
            // still to come.
            scanned_ = buf_.size();
            if (buf_.size() - start_ > maxBytes_) {   // keep none of a line that is refused anyway
                skipping_ = true;
                buf_.clear();
                start_ = scanned_ = 0;
            }
            if (eof_) {
                if (skipping_) {
                    skipping_ = false;
                    return Result::TooLong;
                }
                // A last line without a newline is still delivered. That empties the buffer, so
                // the following call ends up here and returns End.
                if (start_ == buf_.size()) return Result::End;
                line.assign(buf_, start_);
                buf_.clear();
                start_ = scanned_ = 0;
                return Result::Line;
            }
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 100 ms, so the caller gets to check shouldStop() about ten times a
            // second. A signal that interrupts the wait has the same effect at once.
            const int r = ::poll(&p, 1, 100);
            if (r == 0 || (r < 0 && errno == EINTR)) return Result::Waiting;
            if (r < 0) {
                // A failed poll() is treated as the end of input. Going round the loop again lets
                // what is still buffered be handled first.
                eof_ = true;
                continue;
            }
            char chunk[65536];
            // The reported events are not examined: on a closed pipe poll() may signal just a
            // hang-up, and read() then returns 0, which ends the input below.
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Result::Waiting;
            if (n <= 0) {
                eof_ = true;
                continue;
            }
            buf_.append(chunk, size_t(n));
        }
    }

private:
    // Drops the lines already handed out once they are most of the buffer, so that is linear too.
    void compact() {
        if (start_ == buf_.size()) {
            buf_.clear();
            start_ = scanned_ = 0;
        } else if (start_ > buf_.size() / 2) {
            // Runs when more than half the buffer is used up: with 60 of 100 bytes done, 40 are
            // moved to drop 60. Moving fewer bytes than are dropped keeps the total cost in
            // proportion to the input.
            buf_.erase(0, start_);
            // Both positions are offsets into buf_, so they have to shift by the same amount.
            scanned_ -= start_;
            start_ = 0;
        }
    }

    int fd_;
    size_t maxBytes_;
    std::string buf_;
    size_t start_ = 0;     // where the next line begins
    size_t scanned_ = 0;   // bytes from here on have not been searched for a newline
    // True while the beginning of an over-long line has been dropped and its newline has not yet
    // arrived.
    bool skipping_ = false;
    // Set at the end of input and also after a read or poll error; it is not reset.
    bool eof_ = false;
};

// Writes directly to the descriptor without stdio buffering, so the script has its answer before
// the next command is read. Returns false when output fails, which ends the command loop.
bool writeLine(const std::string& s) {
    std::string out = s;
    out += '\n';
    size_t done = 0;
    while (done < out.size()) {
        // write() may accept only part of a long answer, so the loop continues from what has been
        // written so far.
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// An empty string counts as blank too, since the search then finds nothing.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

} // namespace

// A source of "-" means standard input. The host is shut down on both ways out, and the return
// value is 0 even if commands failed, so a script has to look at "ok" in the answers.
int runAutomation(GameHost& host, Automation& automation, const std::string& source) {
    int fd = STDIN_FILENO;
    if (source != "-") {
        fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Printed before shutdown(), whose own calls could change errno.
            std::fprintf(stderr, "skyramp: --automation: cannot read %s: %s\n", source.c_str(), std::strerror(errno));
            host.shutdown();
            return kUsageExitCode;
        }
    }
    Settings::current().define("automation.maxLineBytes", Value(kMaxLineBytes),
                               "longest automation command line, in bytes; a longer one is refused");
    // The setting may only lower the limit (the tests do, to show a refusal without a huge line).
    const int64_t maxLine =
        std::clamp<int64_t>(Settings::current().getInt("automation.maxLineBytes", int(kMaxLineBytes)), 1, kMaxLineBytes);
    // The clamp has made the limit at least 1, so a negative setting cannot turn into a huge
    // size_t here.
    LineReader reader(fd, size_t(maxLine));
    std::string line;
    while (!host.shouldStop()) {
        const auto r = reader.next(line);
        if (r == LineReader::Result::Waiting) continue;
        if (r == LineReader::Result::End) break;
        if (r == LineReader::Result::TooLong) {
            const std::string why = "a command line may have at most " + std::to_string(maxLine) + " bytes; skipped a longer one";
            // A refused line still gets an answer of its own, so answers stay in step with the
            // commands sent.
            if (!writeLine(nlohmann::ordered_json{{"ok", false}, {"error", why}}.dump())) break;
            continue;
        }
        // Blank lines get no answer, so a script that counts answers must not count them.
        if (blank(line)) continue;
        if (!writeLine(automation.handleLine(line))) break;
        if (automation.finished()) break;
    }
    // Standard input was not opened here and is left open.
    if (fd != STDIN_FILENO) ::close(fd);
    if (GameHost::terminationRequested()) Log::info("automation: termination signal; quitting cleanly");
    host.shutdown();
    return 0;
}

} // namespace app
