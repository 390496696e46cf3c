// Building a parsed file: objects and components first, then fields, so references may point forward.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "engine/core/asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_event.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_plan.hpp"

namespace engine {
namespace io {

// Walks the slash-separated path one segment at a time, first among the roots, then among the
// children of the object found so far. The first match at each level wins and the walk does not
// back up: with two roots named "Car", "Car/Wheel" is looked for under the first one, even if just
// the second has a Wheel. Objects being destroyed are passed over. Returns null as soon as a
// segment has no match.
GameObject* findInRoots(const std::vector<GameObject*>& roots, const std::string& path) {
    size_t start = 0;
    size_t slash = path.find('/');
    std::string_view seg = std::string_view(path).substr(0, slash);
    GameObject* cur = nullptr;
    for (GameObject* r : roots)
        if (r && !r->isDestroying() && r->name() == seg) {
            cur = r;
            break;
        }
    // For "Car/Wheel/Rim" the first slash is at 3; this loop then sets start to 4, finds the next
    // slash at 9 and looks for "Wheel", then sets start to 10, finds no slash and looks for "Rim".
    // A null `next` ends the loop and becomes the result.
    while (cur && slash != std::string::npos) {
        start = slash + 1;
        slash = path.find('/', start);
        seg = std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* next = nullptr;
        for (Transform* c : cur->transform().children())
            if (!c->gameObject().isDestroying() && c->gameObject().name() == seg) {
                next = &c->gameObject();
                break;
            }
        cur = next;
    }
    return cur;
}

namespace {

bool reference(const SceneFileData& data, const Json& j, const TypeDesc* t, const ReferenceResolver& refs, Value& out,
               std::string& err) {
    // The caller has checked that one of the three keys is there, so what is neither "ref" nor
    // "prefab" must be "asset". With two of them present, the first in this order is taken and the
    // loop below refuses the other as unknown.
    const char* key = j.contains("ref") ? "ref" : j.contains("prefab") ? "prefab" : "asset";
    const bool isAsset = std::string_view(key) == "asset";
    for (const auto& [k, v] : j.items()) {
        if (k == key || (k == "component" && !isAsset)) continue;
        err = "unknown key \"" + k + "\" in a reference";
        return false;
    }
    // Indexing a const Json by a missing key is undefined in nlohmann::json; the choice of `key`
    // above guarantees that it exists.
    const Json& pj = j[key];
    if (!pj.is_string()) {
        err = std::string("\"") + key + "\" must be a path string";
        return false;
    }
    const std::string path = pj.get<std::string>();
    if (isAsset) {
        std::shared_ptr<Asset> a;
        // A field typed as an asset passes its type name to the lookup, which can give its own
        // reason in `err`; otherwise the path alone decides. The generic message below is used
        // when no reason was given.
        if (t && t->kind == Kind::Asset) a = Assets::resolve(path, t->name, err);
        else a = Assets::find(path);
        if (!a) {
            if (err.empty()) err = "unknown asset \"" + path + "\"";
            return false;
        }
        out = Value(std::move(a));
        return true;
    }
    GameObject* g = nullptr;
    if (std::string_view(key) == "ref") {
        // Finds objects already created by the builder, which is why component fields wait until
        // each root of the file has been made.
        g = refs.findPath(path);
        if (!g) {
            err = "dangling reference \"" + path + "\": no such object in " + data.source;
            return false;
        }
    } else {
        std::string why;
        // The value will point at the cached template itself; no copy is instantiated here.
        g = Resources::load(path, why);
        if (!g) {
            err = "unknown prefab \"" + path + "\": " + why;
            return false;
        }
    }
    Object* target = g;
    if (auto c = j.find("component"); c != j.end()) {
        if (!c->is_string()) {
            err = "\"component\" must be a class name";
            return false;
        }
        const std::string name = c->get<std::string>();
        // The name must be a registered class derived from Component; a misspelt name is reported
        // differently from a valid type that the object happens to lack.
        const ClassInfo* cls = Reflection::find(name);
        const ClassInfo* componentBase = Reflection::of<Component>();
        if (!cls || !cls->isInstance || !componentBase || !cls->isA(componentBase)) {
            err = "unknown component type \"" + name + "\"";
            return false;
        }
        // From here on the reference means the component, not the object that the path led to.
        target = g->getComponent(*cls);
        if (!target) {
            err = "dangling reference \"" + path + "\": it has no " + name;
            return false;
        }
    } else if (t && t->kind == Kind::Ref && !t->accepts(g)) {
        // An object where a component is wanted means its first component of the field's type.
        for (const auto& comp : g->components())
            if (!comp->isDestroying() && t->accepts(comp.get())) {
                target = comp.get();
                break;
            }
        // Still the object itself means the search found nothing, and the object was already known
        // not to fit the field.
        if (target == g) {
            err = "dangling reference \"" + path + "\": it has no component of the field's type";
            return false;
        }
    }
    out = Value(target);
    return true;
}

} // namespace

// Converts JSON to a Value recursively. `t` is the declared type, or null when none is known; it
// is handed down so that a nested object can be told apart as a record or a reference. Each level
// puts its own position before the error from below, so a bad value deep inside reads like
// "wheels: element 2: radius: unsupported value".
bool toValue(const SceneFileData& data, const Json& j, const TypeDesc* t, const ReferenceResolver& refs, Value& out,
             std::string& err, int depth) {
    if (depth > kMaxJsonDepth) {
        err = "nested too deeply";
        return false;
    }
    switch (j.type()) {
    case Json::value_t::null: out = Value(); return true;
    case Json::value_t::boolean: out = Value(j.get<bool>()); return true;
    case Json::value_t::number_integer: out = Value(j.get<int64_t>()); return true;
    case Json::value_t::number_unsigned: {
        // The parser gives non-negative integers as unsigned, so a plain 5 comes through here and
        // leaves as int64_t 5. Up to 9223372036854775807 the value stays an integer; from
        // 9223372036854775808 on it becomes a double, which can round: 18446744073709551615 turns
        // into 18446744073709551616.0.
        const uint64_t u = j.get<uint64_t>();
        out = u <= uint64_t(INT64_MAX) ? Value(int64_t(u)) : Value(double(u));
        return true;
    }
    case Json::value_t::number_float: out = Value(j.get<double>()); return true;
    case Json::value_t::string: out = Value(j.get<std::string>()); return true;
    case Json::value_t::array: {
        // Without a list type the elements are converted untyped, so an object among them that has
        // a "ref", "prefab" or "asset" key is read as a reference.
        const TypeDesc* e = t && t->kind == Kind::List ? t->element() : nullptr;
        Value::List l;
        l.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            Value x;
            std::string sub;
            if (!toValue(data, j[i], e, refs, x, sub, depth + 1)) {
                err = "element " + std::to_string(i) + ": " + sub;
                return false;
            }
            l.push_back(std::move(x));
        }
        out = Value(std::move(l));
        return true;
    }
    case Json::value_t::object: {
        // The shape check looks for repeated keys in objects, components and their field lists,
        // but not inside field values, so those are checked here.
        if (const std::string* k = data.duplicateIn(j)) {
            err = "duplicate key \"" + *k + "\"";
            return false;
        }
        // A record may have a field that is itself called "ref" or "asset", so the declared type
        // decides before the keys do.
        const bool record = t && t->kind == Kind::Record;
        if (!record && (j.contains("ref") || j.contains("prefab") || j.contains("asset")))
            return reference(data, j, t, refs, out, err);
        const RecordInfo* rec = record ? t->record() : nullptr;
        Value::Map m;
        m.reserve(j.size());
        for (const auto& [k, v] : j.items()) {
            // Stays null for a key that the record does not declare. Such a key is not refused
            // here: its value is converted untyped and put into the map with the others.
            const TypeDesc* ft = nullptr;
            if (rec)
                for (const auto& f : rec->fields)
                    if (f.name == k) ft = f.type;
            Value x;
            std::string sub;
            if (!toValue(data, v, ft, refs, x, sub, depth + 1)) {
                err = k + ": " + sub;
                return false;
            }
            m.emplace_back(k, std::move(x));
        }
        out = Value(std::move(m));
        return true;
    }
    default: err = "unsupported value"; return false;
    }
}

namespace {

// Every scene event in `v` (the value just set into a field of type `t`, events inside records and
// lists included) calls an operation its target has, with an argument it takes, as invoke() would
// find them (checkSceneEvent). Runs when all objects of the file exist.
bool checkEvents(const TypeDesc& t, const Value& v, std::string& err) {
    switch (t.kind) {
    case Kind::Event: {
        // The value is first decoded into `e`; the operation is looked up on it only if that
        // worked.
        SceneEvent e;
        return sceneEventFromValue(e, v, err) && checkSceneEvent(e, err);
    }
    case Kind::Record: {
        // A value of another shape holds no events to check, and the field's setter has already
        // accepted it.
        if (v.type() != Value::Type::Map) return true;
        for (const auto& [k, x] : v.asMap())
            for (const auto& f : t.record()->fields)
                if (f.name == k && !checkEvents(*f.type, x, err)) {
                    err = k + ": " + err;
                    return false;
                }
        return true;
    }
    case Kind::List: {
        // Lists whose elements cannot contain an event are skipped without a walk, so a long list
        // of numbers costs nothing here.
        const TypeDesc& e = *t.element();
        if (v.type() != Value::Type::List || (e.kind != Kind::Event && e.kind != Kind::Record && e.kind != Kind::List))
            return true;
        for (size_t i = 0; i < v.asList().size(); ++i)
            if (!checkEvents(e, v.asList()[i], err)) {
                err = "element " + std::to_string(i) + ": " + err;
                return false;
            }
        return true;
    }
    default: return true;
    }
}

// Thrown by Builder::fail with the complete message. buildAll() turns it into a returned string
// and the staged loader into a SceneLoadError, so callers outside do not see this type.
struct BuildFail {
    std::string message;
};

// Builds one file's objects; on failure the caller discards what was made.
class Builder final : public ReferenceResolver {
public:
    // Keeps references to both arguments, so the data must outlive the builder. made_ gets one
    // slot per root up front, because createRoot(i) writes to slot i and fillRoot(i) reads it.
    Builder(const SceneFileData& data, Scene& into) : data_(data), into_(into) { made_.resize(data.roots.size()); }

    size_t rootCount() const { return data_.roots.size(); }

    // Call in ascending order, once per root: made_ is indexed by i, but roots_ grows by
    // appending, and root(i) relies on the two agreeing.
    void createRoot(size_t i) { create(data_.roots[i], nullptr, made_[i]); }

    // Needs createRoot() to have run for each root of the file, not just this one, or a reference
    // to a later root would be reported as dangling.
    void fillRoot(size_t i) {
        for (const Made& m : made_[i]) fill(m);
    }

    // Counts the root and its descendants; 0 until the root has been created.
    size_t objectsIn(size_t i) const { return made_[i].size(); }

    GameObject* root(size_t i) const { return i < roots_.size() ? roots_[i] : nullptr; }

    // Destroys the roots, whose children go with them, then drops the raw pointers, which would
    // otherwise dangle. A second call finds empty lists and does nothing.
    void discard() {
        for (const Ref<GameObject>& g : owned_)
            if (g) destroyImmediate(g.get());
        owned_.clear();
        roots_.clear();
        for (auto& m : made_) m.clear();
    }

    GameObject* findPath(const std::string& path) const override { return findInRoots(roots_, path); }

private:
    // An object made from `plan`, with its components in the plan's order.
    struct Made {
        // Points into the SceneFileData. components[i] was made from plan->components[i], and
        // fill() depends on that pairing.
        const ObjectPlan* plan;
        std::vector<Component*> components;
    };

    [[noreturn]] void fail(const std::string& path, const std::string& what) {
        throw BuildFail{printable(data_.source + ": " + path + ": " + what)};
    }

    // Creates an object and then its children, depth first, so `out` lists a parent before its
    // descendants. Throws through fail() when a component cannot be added; what exists by then
    // hangs under a root already in owned_.
    GameObject* create(const ObjectPlan& p, GameObject* parent, std::vector<Made>& out) {
        GameObject* g = parent ? GameObject::create(p.name, &parent->transform()) : GameObject::create(p.name, into_);
        if (!parent) {   // owned from here on, so a failure below discards it
            roots_.push_back(g);
            owned_.emplace_back(g);
        }
        g->setTag(p.tag);
        g->setLayer(p.layer);
        g->setActive(p.active);
        Transform& t = g->transform();
        // Transform values are set at once, while later objects are still missing; component
        // fields wait for fill().
        for (const FieldPlan& f : p.transform) set(p, "Transform", f, static_cast<Object*>(&t));
        Made m{&p, {}};
        m.components.reserve(p.components.size());
        for (const ComponentPlan& c : p.components) {
            Component* comp = g->addComponent(*c.cls);
            // Going on without this component would shift the later ones, and fill() would write
            // fields to the wrong objects.
            if (!comp) fail(p.path, "component " + c.cls->name + " could not be added");
            m.components.push_back(comp);
        }
        out.push_back(std::move(m));
        for (const ObjectPlan& child : p.children) create(child, g, out);
        return g;
    }

    void fill(const Made& m) {
        for (size_t i = 0; i < m.plan->components.size(); ++i) {
            const ComponentPlan& c = m.plan->components[i];
            for (const FieldPlan& f : c.fields) set(*m.plan, c.cls->name, f, static_cast<Object*>(m.components[i]));
        }
    }

    void set(const ObjectPlan& p, const std::string& cls, const FieldPlan& f, Object* self) {
        Value v;
        std::string err;
        // Runs left to right and stops at the first failure, which leaves its reason in `err`:
        // convert, store, then check events. A field may therefore already be written when the
        // event check fails; the failed build is discarded as a whole. The message reads like
        // "race.json: Car/Wheel: Spin.speed: unsupported value".
        if (!toValue(data_, *f.value, f.field->type, *this, v, err) || !f.field->access->set(self, v, err) ||
            !checkEvents(*f.field->type, v, err))
            fail(p.path, cls + "." + f.field->name + ": " + err);
    }

    const SceneFileData& data_;
    Scene& into_;
    // Raw pointers in the file's root order, used for path lookups and by root().
    std::vector<GameObject*> roots_;
    // The same roots again, kept for discard().
    std::vector<Ref<GameObject>> owned_;
    std::vector<std::vector<Made>> made_;
};

// Discards what a builder made unless it was released (the build finished).
struct DiscardGuard {
    Builder& b;
    bool armed = true;
    ~DiscardGuard() {
        if (armed) b.discard();
    }
};

std::string buildAll(Builder& b) {
    // Covers each way out before the last line, including exceptions other than BuildFail, which
    // are not caught here.
    DiscardGuard guard{b};
    try {
        for (size_t i = 0; i < b.rootCount(); ++i) b.createRoot(i);
        // A second loop, not a merged one: a field in root 0 may refer to an object in root 3.
        for (size_t i = 0; i < b.rootCount(); ++i) b.fillRoot(i);
    } catch (const BuildFail& f) {
        return f.message;
    }
    guard.armed = false;
    return {};
}

std::string runningError(const SceneFileData& data, const Scene& into) {
    return data.source + ": cannot build into the running scene \"" + into.name() +
           "\" (objects would wake before their fields are set)";
}

} // namespace
} // namespace io

std::string buildScene(const SceneFileData& data, Scene& into) {
    // Tested before a builder exists, so a refused scene is left untouched.
    if (into.isRunning()) return io::runningError(data, into);
    io::Builder b(data, into);
    return io::buildAll(b);
}

GameObject* buildPrefab(const SceneFileData& data, Scene& into, std::string& error) {
    if (into.isRunning()) {
        error = io::runningError(data, into);
        return nullptr;
    }
    // Counted before anything is made, so a file with 0 or 2 roots is refused without creating an
    // object.
    if (data.roots.size() != 1) {
        error = data.source + ": a prefab has exactly one root object, found " + std::to_string(data.roots.size());
        return nullptr;
    }
    io::Builder b(data, into);
    error = io::buildAll(b);
    return error.empty() ? b.root(0) : nullptr;
}

std::string loadSceneFileInto(Scene& into, const std::string& path) {
    SceneParseResult r = parseSceneFile(path);
    if (!r.data) return r.error;
    return buildScene(*r.data, into);
}

std::string loadSceneTextInto(Scene& into, std::string_view text, std::string sourceName) {
    SceneParseResult r = parseSceneText(text, std::move(sourceName));
    if (!r.data) return r.error;
    return buildScene(*r.data, into);
}

// ---- the staged loader ----------------------------------------------------------------------

namespace {

// Parsed files by path, reused while the file on disk is unchanged (same size and modification
// time): the gameplay scene is loaded for every run, and parsing it is most of a warm load.
std::shared_ptr<const SceneFileData> parsedSceneFile(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    struct Entry {
        std::string path;
        fs::file_time_type time;
        std::uintmax_t size;
        std::shared_ptr<const SceneFileData> data;
    };
    static std::mutex mutex;
    static std::vector<Entry> cache;   // the few most recent files, newest first
    // If either query sets `ec`, the cache is neither read nor written, and parseSceneFile() below
    // gets to report why the file cannot be used. Both values are taken before the file is read:
    // if it is replaced in between, the entry carries the old stamp and the next load parses
    // again.
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(path, ec);
    const std::uintmax_t size = ec ? 0 : fs::file_size(path, ec);
    if (!ec) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Entry& e : cache)
            if (e.path == path && e.time == time && e.size == size) return e.data;
    }
    // The lock is not held while parsing, so two threads may parse the same file at the same time.
    SceneParseResult r = parseSceneFile(path);
    if (!r.data) {
        error = r.error;
        return nullptr;
    }
    if (!ec) {
        std::lock_guard<std::mutex> lock(mutex);
        // Replaces an outdated entry, or one another thread has just added, so a path appears at
        // most once.
        std::erase_if(cache, [&](const Entry& e) { return e.path == path; });
        cache.insert(cache.begin(), Entry{path, time, size, r.data});
        // A fifth path pushes out the entry that was inserted longest ago; a cache hit does not
        // move its entry forward. A loader still using the dropped data holds its own shared
        // pointer.
        if (cache.size() > 4) cache.pop_back();
    }
    return r.data;
}

class SceneFileLoader final : public SceneLoader {
public:
    SceneFileLoader(std::string path, std::function<void(Scene&)> codeStep)
        : path_(std::move(path)), codeStep_(std::move(codeStep)) {}

    // Does one slice of work per call and returns the progress. With 10 small roots the calls
    // return about 0.1, then 0.28, 0.46 and 0.55 while creating, 0.71, 0.87 and 0.95 while
    // filling, and 1 after the code step. Pass the same scene each time: the builder keeps the one
    // from the first call, while the code step gets the one from its own call.
    float step(Scene& into) override {
        switch (stage_) {
        case Stage::Parse: {
            std::string error;
            data_ = parsedSceneFile(path_, error);
            if (!data_) throw SceneLoadError(error);
            builder_ = std::make_unique<io::Builder>(*data_, into);
            stage_ = Stage::Create;
            return kParsed;
        }
        case Stage::Create:
            next_ = run(next_, false);
            if (next_ < builder_->rootCount()) return kParsed + kCreate * fraction();
            // The filling stage walks the same roots again from the first.
            next_ = 0;
            stage_ = Stage::Fill;
            return kParsed + kCreate;
        case Stage::Fill:
            next_ = run(next_, true);
            if (next_ < builder_->rootCount()) return kParsed + kCreate + kFill * fraction();
            stage_ = Stage::Code;
            return kParsed + kCreate + kFill;
        case Stage::Code:
            if (codeStep_) codeStep_(into);
            stage_ = Stage::Done;
            return 1.0f;
        case Stage::Done: break;
        }
        return 1.0f;
    }

private:
    enum class Stage { Parse, Create, Fill, Code, Done };
    // A step handles a few roots, fewer when they are big, so a long load spreads over frames.
    static constexpr size_t kRootsPerStep = 4;
    static constexpr size_t kObjectsPerStep = 256;
    // These add up to 0.95; the rest is left for the code step.
    static constexpr float kParsed = 0.1f, kCreate = 0.45f, kFill = 0.4f;

    // Creates (or fills) the roots of one step; returns the next root to do.
    size_t run(size_t from, bool filling) {
        size_t objects = 0;
        size_t i = from;
        try {
            // The object budget is tested between roots, so a root is not split and each call
            // handles at least one if any is left. Roots of 200, 100 and 50 objects stop after the
            // second, at 300; a single root of 1000 is done in one step.
            while (i < builder_->rootCount() && i - from < kRootsPerStep && objects < kObjectsPerStep) {
                if (filling) builder_->fillRoot(i);
                else builder_->createRoot(i);
                objects += builder_->objectsIn(i);
                ++i;
            }
        } catch (const io::BuildFail& f) {
            // The core discards the staging scene; nothing of this file stays.
            throw SceneLoadError(f.message);
        }
        return i;
    }

    float fraction() const { return float(next_) / float(std::max<size_t>(1, builder_->rootCount())); }

    std::string path_;
    std::function<void(Scene&)> codeStep_;
    Stage stage_ = Stage::Parse;
    // Keeps the parsed file alive for the builder, which holds just a reference to it, even after
    // the cache drops the entry. Declared before builder_, so it is destroyed after it.
    std::shared_ptr<const SceneFileData> data_;
    std::unique_ptr<io::Builder> builder_;
    size_t next_ = 0;
};

} // namespace

void registerSceneFile(std::string name, std::string filePath, std::function<void(Scene&)> codeStep) {
    // Each call of the factory makes a new loader with its own copy of the path and code step, so
    // loading the scene again starts from the parse stage. The file is not opened at registration.
    SceneManager::registerLoader(std::move(name), [filePath = std::move(filePath), codeStep = std::move(codeStep)]() {
        return std::make_unique<SceneFileLoader>(filePath, codeStep);
    });
}

} // namespace engine
