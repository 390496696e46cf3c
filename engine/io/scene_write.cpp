// Writing object trees as scene files, in a stable layout: what was read writes back unchanged.
#include <charconv>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <unordered_set>

#include "engine/core/asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/file_util.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_plan.hpp"

namespace engine {
namespace {

// Ordered: members come out in the order they are written.
using Json = nlohmann::ordered_json;

// Floats are stored as float; writing the shortest text that reads back as the same float keeps
// files free of noise like 0.10000000149011612. Values that are not floats stay as they are.
double tidy(double d) {
    const float f = float(d);
    // A value no float equals is returned untouched: 0.1 typed as a double stays 0.1, while 0.1f
    // widened to double is 0.10000000149011612 and goes on to be shortened. NaN leaves here too,
    // since it compares unequal to itself.
    if (double(f) != d) return d;
    char buf[32];
    // The float overload gives the shortest digits that identify the float, "0.1" in that example;
    // parsing them as a double gives the plain 0.1 to write.
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double back = 0;
    if (std::from_chars(buf, r.ptr, back).ec != std::errc() || float(back) != f) return d;
    return back;
}

// Reading stores some values changed a little: quaternions normalised, Euler angles turned into a
// rotation and back (very ill-conditioned near ±90° pitch). Writing the value that reading would
// store again (a fixed point of the read path) makes write → read → write give the same text.
constexpr int kFixedPointTries = 16;

// Normalising in float rarely leaves a quaternion unchanged, and normalising again just walks it by an
// ulp or so; nudging its largest component a few ulps finds one whose length is exactly 1.
Quat stableQuat(Quat q) {
    q = glm::normalize(q);
    // Reading normalises again, so the written value must be one that normalising leaves exactly
    // as it is.
    if (glm::normalize(q) == q) return q;
    float* parts[4] = {&q.x, &q.y, &q.z, &q.w};
    int big = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(*parts[i]) > std::fabs(*parts[big])) big = i;
    const float base = *parts[big];
    // Offsets grow from 1 to 16 ulps, up before down at each size, so the smallest nudge that
    // works wins. Each try starts again from base, so errors don't add up.
    for (int step = 1; step <= kFixedPointTries; ++step)
        for (float toward : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
            float v = base;
            for (int k = 0; k < step; ++k) v = std::nextafter(v, toward);
            *parts[big] = v;
            if (glm::normalize(q) == q) return q;
        }
    *parts[big] = base;
    // Nothing in range was stable: the plainly normalised value goes out, and it may shift by an
    // ulp on the next round trip.
    return q;
}

float onGrid(float deg, double step) {
    // Rounded in double to keep the grid exact enough: 89.99996 with step 1e-4 is 899999.6 steps,
    // rounds to 900000 and comes back as 90.
    const float r = float(std::round(double(deg) / step) * step);
    return r == 0 ? 0.0f : r;   // no -0.0
}

// Angles are kept to 1e-4°, or 1e-2° for a pitch within ~11° of vertical, where yaw and roll carry
// up to ~1e-3° of noise from the decomposition.
Vec3 onAngleGrid(const Vec3& e) {
    // Pitch picks the step for all three angles: 80° has sine 0.985 and uses 0.01, 78° has 0.978
    // and keeps 0.0001. The absolute value treats -80° the same way.
    const double step = std::fabs(std::sin(double(e.x) * kDeg2Rad)) > 0.98 ? 1e-2 : 1e-4;
    return Vec3(onGrid(e.x, step), onGrid(e.y, step), onGrid(e.z, step));
}

Vec3 stableEuler(Vec3 e) {
    e = onAngleGrid(e);
    for (int i = 0; i < kFixedPointTries; ++i) {
        // Replays what reading does to the angles, then snaps to the grid so that rounding noise
        // smaller than a step vanishes and the loop can settle.
        const Vec3 next = onAngleGrid(eulerFromQuat(glm::normalize(quatFromEuler(e))));
        if (next == e) break;
        e = next;
    }
    // After 16 rounds without settling, the last candidate is used as it is.
    return e;
}

Value floatList(std::initializer_list<float> fs) {
    Value::List l;
    for (float f : fs) l.emplace_back(f);
    return Value(std::move(l));
}

// Reads a list of exactly four numbers. On false, `out` may be partly filled, so use it only after
// true.
bool fourFloats(const Value& v, float out[4]) {
    if (v.type() != Value::Type::List || v.asList().size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!v.asList()[i].isNumber()) return false;
        out[i] = float(v.asList()[i].asFloat());
    }
    return true;
}

// Turns live objects into text in one walk, appending to out_. The constructor fixes roots_ and
// inTree_ before any output, because a reference may point to an object that is written later.
// JSON values are built only per field; the object layout itself is written by hand.
class Writer {
public:
    explicit Writer(std::vector<const GameObject*> roots) {
        for (const GameObject* r : roots) {
            if (!r || r->isDestroying()) continue;
            // The cast is there because findInRoots() takes non-const pointers; the objects are
            // not modified through them.
            roots_.push_back(const_cast<GameObject*>(r));
            r->visit([&](GameObject& g) {
                if (!g.isDestroying()) inTree_.insert(&g);
                return false;
            });
        }
    }

    std::string write() {
        out_ = "{\n  \"objects\": [";
        for (size_t i = 0; i < roots_.size(); ++i) {
            // The separator goes before each root but the first, so no comma trails. With no roots
            // the bracket closes on the same line, as "objects": [].
            out_ += i ? ",\n" : "\n";
            object(*roots_[i], 4);
        }
        out_ += roots_.empty() ? "]\n}\n" : "\n  ]\n}\n";
        return std::move(out_);
    }

private:
    static void pad(std::string& s, int n) { s.append(size_t(n), ' '); }

    static std::string scalar(const Json& j) {
        if (j.is_number_float()) {
            // Shortest text that reads back as the same double; still marked as a float.
            char buf[64];
            // The shortest form of a double takes at most 24 characters, so the buffer can't
            // overflow and the result code isn't checked. Infinities and NaN don't get here from
            // fields, as fromValue() replaces them.
            const auto r = std::to_chars(buf, buf + sizeof buf, j.get<double>());
            std::string s(buf, r.ptr);
            // Without the suffix 5.0 would print as "5" and parse as an integer. "1e+20" already
            // reads as a float and is left alone.
            if (s.find_first_of(".e") == std::string::npos) s += ".0";
            return s;
        }
        // Invalid UTF-8 in a name or string is written as the replacement character; the default
        // handler would throw and abort the whole save.
        return j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    static std::string compact(const Json& j) {
        if (j.is_array()) {
            std::string s = "[";
            for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + compact(j[i]);
            return s + "]";
        }
        if (j.is_object()) {
            std::string s = "{";
            bool first = true;
            for (const auto& [k, v] : j.items()) {
                s += (first ? "" : ", ") + scalar(Json(k)) + ": " + compact(v);
                first = false;
            }
            return s + "}";
        }
        return scalar(j);
    }

    // A value on one line when it fits, else one member per line.
    static void value(const Json& j, int indent, std::string& out) {
        std::string c = compact(j);
        // Scalars and empty containers stay on one line however long. For the rest, indent plus
        // text may reach 110: at indent 6, 104 bytes fit and 105 are split. The key in front isn't
        // counted.
        if ((!j.is_array() && !j.is_object()) || j.empty() || indent + c.size() <= 110) {
            out += c;
            return;
        }
        const bool obj = j.is_object();
        out += obj ? "{\n" : "[\n";
        size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            pad(out, indent + 2);
            if (obj) out += scalar(Json(it.key())) + ": ";
            // Each child makes its own choice at its deeper indent, so a long list of short
            // vectors gets one vector per line.
            value(*it, indent + 2, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        pad(out, indent);
        out += obj ? "}" : "]";
    }

    // `text` must already be valid JSON; only the key is quoted here. Pass `last` for the final
    // member, since JSON allows no trailing comma.
    void member(int indent, const char* key, const std::string& text, bool last = false) {
        pad(out_, indent);
        out_ += scalar(Json(key)) + ": " + text + (last ? "\n" : ",\n");
    }

    void object(const GameObject& g, int in) {
        pad(out_, in);
        out_ += "{\n";
        // Components and children are filtered before anything is written after the brace, because
        // whether "transform" or "components" needs a comma depends on what is really left.
        const std::vector<const Component*> comps = components(g);
        std::vector<const GameObject*> kids;
        for (const Transform* c : g.transform().children())
            if (!c->gameObject().isDestroying()) kids.push_back(&c->gameObject());

        member(in + 2, "name", scalar(Json(g.name())));
        member(in + 2, "tag", scalar(Json(g.tag())));
        member(in + 2, "layer", std::to_string(g.layer()));
        member(in + 2, "active", g.activeSelf() ? "true" : "false");
        std::string t;
        value(transform(g), in + 2, t);
        member(in + 2, "transform", t, comps.empty() && kids.empty());

        if (!comps.empty()) {
            pad(out_, in + 2);
            out_ += "\"components\": [\n";
            for (size_t i = 0; i < comps.size(); ++i) {
                component(g, *comps[i], in + 4);
                out_ += i + 1 < comps.size() ? ",\n" : "\n";
            }
            pad(out_, in + 2);
            out_ += kids.empty() ? "]\n" : "],\n";
        }
        if (!kids.empty()) {
            pad(out_, in + 2);
            out_ += "\"children\": [\n";
            for (size_t i = 0; i < kids.size(); ++i) {
                object(*kids[i], in + 4);
                out_ += i + 1 < kids.size() ? ",\n" : "\n";
            }
            pad(out_, in + 2);
            out_ += "]\n";
        }
        // No newline or comma follows the closing brace; the caller knows whether another object
        // comes next.
        pad(out_, in);
        out_ += "}";
    }

    std::vector<const Component*> components(const GameObject& g) {
        std::vector<const Component*> out;
        for (const auto& c : g.components()) {
            // The transform has its own member in the file, so it is not listed again as a
            // component.
            if (c.get() == &g.transform() || c->isDestroying()) continue;
            const ClassInfo* cls = Reflection::classOf(*c);
            if (!cls || !cls->create) {
                const Component& comp = *c;   // clang warns when typeid's operand has side effects
                Log::warning("writing " + where(g) + ": a component of class " + typeid(comp).name() +
                             " is not registered and is left out");
                continue;
            }
            out.push_back(c.get());
        }
        return out;
    }

    Json transform(const GameObject& g) {
        Json j = Json::object();
        const Transform& t = g.transform();
        const ClassInfo* cls = Reflection::classOf(t);
        // The accessor takes a void*, so the pointer is first converted to Object*. Where a class
        // has several bases, that base can lie at another address, and going straight to void*
        // would pass the wrong one.
        void* self = static_cast<Object*>(const_cast<Transform*>(&t));
        for (const FieldInfo* f : cls->allFields()) {
            if (!f->saved) continue;
            Value v = f->access->get(self);
            // Matched by field name: if the reflected name changes, this test must follow, or the
            // angles are written without being stabilised.
            if (f->name == "localEulerAngles") {
                const Vec3 e = stableEuler(t.localEulerAngles());
                v = floatList({e.x, e.y, e.z});
            }
            j[f->name] = fromValue(v, f->type, where(g) + ": Transform." + f->name);
        }
        return j;
    }

    void component(const GameObject& g, const Component& c, int in) {
        // Not null here: components() has already dropped classes without registration.
        const ClassInfo* cls = Reflection::classOf(c);
        void* self = static_cast<Object*>(const_cast<Component*>(&c));
        Json fields = Json::object();
        for (const FieldInfo* f : cls->allFields()) {
            if (!f->saved) continue;
            fields[f->name] = fromValue(f->access->get(self), f->type, where(g) + ": " + cls->name + "." + f->name);
        }
        pad(out_, in);
        out_ += "{\n";
        // With no saved fields, "type" is the last member and "fields" is left out altogether.
        member(in + 2, "type", scalar(Json(cls->name)), fields.empty());
        if (!fields.empty()) {
            pad(out_, in + 2);
            out_ += "\"fields\": {\n";
            size_t i = 0;
            for (const auto& [k, v] : fields.items()) {
                pad(out_, in + 4);
                out_ += scalar(Json(k)) + ": ";
                value(v, in + 4, out_);
                out_ += ++i < fields.size() ? ",\n" : "\n";
            }
            pad(out_, in + 2);
            out_ += "}\n";
        }
        pad(out_, in);
        out_ += "}";
    }

    // Converts by the value's own type; `t` only adds what the value can't tell, such as that four
    // numbers are a quaternion. It may be null, and then lists and maps are written as they stand.
    // `at` serves the warnings.
    Json fromValue(const Value& v, const TypeDesc* t, const std::string& at) {
        switch (v.type()) {
        case Value::Type::None: return nullptr;
        case Value::Type::Bool: return v.asBool();
        case Value::Type::Int: return v.asInt();
        case Value::Type::Float: {
            const double d = v.asFloat();
            // JSON has no notation for infinity or NaN.
            if (!std::isfinite(d)) {
                Log::warning("writing " + at + ": " + v.toString() + " is not a finite number; written as 0");
                return 0.0;
            }
            return tidy(d);
        }
        case Value::Type::String: return v.asString();
        case Value::Type::Object: return reference(v.asObject(), at);
        case Value::Type::Asset: {
            const auto& a = v.asAsset();
            if (!a) return nullptr;
            if (a->path.empty()) {
                Log::warning("writing " + at + ": a " + std::string(a->assetType()) +
                             " made in code has no path; written as null");
                return nullptr;
            }
            return Json{{"asset", a->path}};
        }
        case Value::Type::List: {
            float q[4];
            if (t && t->kind == Kind::Quat && fourFloats(v, q)) {
                // The list holds x, y, z, w but the constructor takes w first, hence q[3] in
                // front.
                const Quat s = stableQuat(Quat(q[3], q[0], q[1], q[2]));
                // The null type matters: with the Quat type passed on, the new list would enter
                // this branch again without end.
                return fromValue(floatList({s.x, s.y, s.z, s.w}), nullptr, at);
            }
            const TypeDesc* e = t && t->kind == Kind::List ? t->element() : nullptr;
            Json j = Json::array();
            for (const Value& x : v.asList()) j.push_back(fromValue(x, e, at));
            return j;
        }
        case Value::Type::Map: {
            const RecordInfo* rec = t && t->kind == Kind::Record ? t->record() : nullptr;
            Json j = Json::object();
            for (const auto& [k, x] : v.asMap()) {
                // Stays null for a key the record doesn't declare; the value is then written
                // untyped instead of being dropped.
                const TypeDesc* ft = nullptr;
                if (rec)
                    for (const auto& f : rec->fields)
                        if (f.name == k) ft = f.type;
                j[k] = fromValue(x, ft, at);
            }
            return j;
        }
        }
        return nullptr;
    }

    // Names from the top of the written tree down to `g`.
    std::string pathOf(const GameObject& g) const {
        std::string p = g.name();
        // Stops at the first parent outside the written tree. Saving Door from Hall/Door/Knob as a
        // prefab gives "Door/Knob", not the scene path.
        for (const Transform* t = g.transform().parent(); t && inTree_.count(&t->gameObject()); t = t->parent())
            p = t->gameObject().name() + "/" + p;
        return p;
    }

    std::string where(const GameObject& g) const { return pathOf(g); }

    Json objectReference(const GameObject& g, const std::string& at) {
        if (inTree_.count(&g)) {
            const std::string p = pathOf(g);
            // Runs the path through a first-match lookup. With two siblings named "Lamp", a
            // reference to the second finds the first and is still written, with a warning.
            if (GameObject* found = io::findInRoots(roots_, p); found != &g)
                Log::warning("writing " + at + ": \"" + p + "\" " +
                             (found ? "names an earlier object of the same name too; it will read back as that one"
                                    : "does not resolve (a name on it contains '/'); it will read back as missing"));
            return Json{{"ref", p}};
        }
        std::string prefab = Engine::tryCurrent() ? Resources::templatePath(g) : std::string();
        if (!prefab.empty()) return Json{{"prefab", prefab}};
        Log::warning("writing " + at + ": " + g.path() + " is outside the written objects; written as null");
        return nullptr;
    }

    Json reference(Object* o, const std::string& at) {
        if (!o) return nullptr;
        if (auto* g = dynamic_cast<GameObject*>(o)) return objectReference(*g, at);
        auto* c = dynamic_cast<Component*>(o);
        const ClassInfo* cls = c ? Reflection::classOf(*c) : nullptr;
        // Also taken by an object that is neither a game object nor a component, since `c` is then
        // null.
        if (!cls) {
            Log::warning("writing " + at + ": a reference to an unregistered class; written as null");
            return nullptr;
        }
        Json j = objectReference(c->gameObject(), at);
        // Must come before the component name is added: indexing a null JSON value by key turns it
        // into an object, which would leave a component reference with no target.
        if (j.is_null()) return j;
        // The file stores only the class name, so the second of two components of one class can't
        // be told from the first.
        if (c->gameObject().getComponent(*cls) != c)
            Log::warning("writing " + at + ": " + c->gameObject().path() + " has an earlier " + cls->name +
                         "; the reference will read back as that one");
        j["component"] = cls->name;
        return j;
    }

    std::vector<GameObject*> roots_;
    // The live objects at and below roots_; membership decides between a "ref" path and a prefab
    // or null.
    std::unordered_set<const GameObject*> inTree_;
    std::string out_;
};

} // namespace

std::string writeSceneText(const Scene& scene) {
    std::vector<const GameObject*> roots(scene.rootObjects().begin(), scene.rootObjects().end());
    return Writer(std::move(roots)).write();
}

// The prefab root counts as top level even if it has a parent in the scene, as that parent is not
// in inTree_.
std::string writePrefabText(const GameObject& root) { return Writer({&root}).write(); }

// Returns an empty string on success, else the reason. The text is complete before the file
// function is called.
std::string saveScene(const Scene& scene, const std::string& path) {
    std::string err;
    if (!io::writeTextFileAtomic(path, writeSceneText(scene), err)) return err;
    return {};
}

std::string savePrefab(const GameObject& root, const std::string& path) {
    std::string err;
    if (!io::writeTextFileAtomic(path, writePrefabText(root), err)) return err;
    return {};
}

} // namespace engine
