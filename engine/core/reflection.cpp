/*
 * Keeps the registry of classes and enums, and converts between typed memory and Value through
 * type descriptions. Registration fills the registry, with a base class before the classes derived
 * from it; lookups then follow the base links upward. readValue and writeValue recurse through
 * records and lists. The path functions walk a dotted path to a field or list element and then use
 * either the field's accessor or those two functions. Failures are reported as false or null with
 * a text in err, not by exceptions.
 */
#include "engine/core/reflection.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/asset.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_event.hpp"

namespace engine {

// The first match wins when two names share a value. Null means the value has no name, and
// readValue then falls back to the number.
const char* EnumInfo::nameOf(int v) const {
    for (const auto& [n, x] : names)
        if (x == v) return n.c_str();
    return nullptr;
}

// out is left untouched when the name is unknown.
bool EnumInfo::valueOf(std::string_view name, int& out) const {
    for (const auto& [n, x] : names)
        if (n == name) {
            out = x;
            return true;
        }
    return false;
}

namespace {

// byType owns the class records and byName only points at them. Each record has its own heap
// allocation, so those pointers and the base links survive a rehash. The transparent std::less<>
// lets byName be searched with a string_view without building a string.
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> byType;
    std::map<std::string, ClassInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums;
};
Registry& registry() {
    static Registry r;
    return r;
}

// Reads between minN and maxN numbers into out, which must have room for maxN. Elements the list
// leaves out keep the caller's defaults, and got is set only on success. A failure midway leaves
// the earlier elements of out overwritten.
bool readFloats(const Value& v, float* out, size_t minN, size_t maxN, size_t& got, std::string& err) {
    if (v.type() != Value::Type::List) {
        err = "expected a list of " + std::to_string(maxN) + " numbers, got " + v.typeName();
        return false;
    }
    const auto& l = v.asList();
    if (l.size() < minN || l.size() > maxN) {
        err = "expected " + std::to_string(maxN) + " numbers, got " + std::to_string(l.size());
        return false;
    }
    for (size_t i = 0; i < l.size(); ++i) {
        if (!l[i].isNumber()) {
            err = std::string("expected numbers, element ") + std::to_string(i) + " is " + l[i].typeName();
            return false;
        }
        out[i] = float(l[i].asFloat());
    }
    got = l.size();
    return true;
}

Value floats(std::initializer_list<float> fs) {
    Value::List l;
    for (float f : fs) l.emplace_back(f);
    return Value(std::move(l));
}

bool expect(const Value& v, Value::Type t, const char* what, std::string& err) {
    if (v.type() == t) return true;
    err = std::string("expected ") + what + ", got " + v.typeName();
    return false;
}

} // namespace

namespace detail {

// Makes an empty entry on the first request and returns the same address afterwards, so the
// pointer can be held before the names are filled in.
EnumInfo* enumInfoFor(std::type_index t) {
    auto& slot = registry().enums[t];
    if (!slot) slot = std::make_unique<EnumInfo>();
    return slot.get();
}

const ClassInfo* classInfoByType(std::type_index t) {
    auto& r = registry();
    auto it = r.byType.find(t);
    return it == r.byType.end() ? nullptr : it->second.get();
}

// The returned text belongs to the class record and must not be freed. Types that are not
// registered read as "Object".
const char* className(std::type_index t) {
    const ClassInfo* c = classInfoByType(t);
    return c ? c->name.c_str() : "Object";
}

namespace {
// Wraps another accessor and adds a range check to set(). address() still hands out the inner
// member's own address, so a write through that pointer is not checked; setFieldPath writes fields
// through set() and so keeps the limit.
struct RangedAccess : FieldAccess {
    std::string name;
    std::shared_ptr<FieldAccess> inner;
    double lo, hi;
    void* address(void* self) const override { return inner->address(self); }
    Value get(void* self) const override { return inner->get(self); }
    // Both ends are allowed. The test is a negated "inside the range" so that NaN, which fails
    // both comparisons, is refused as well.
    bool set(void* self, const Value& v, std::string& err) const override {
        // Anything not a number is left to the field's own conversion to refuse.
        if (v.isNumber() && !(v.asFloat() >= lo && v.asFloat() <= hi)) {
            auto text = [](double d) { return d == double(int64_t(d)) ? std::to_string(int64_t(d)) : Value(d).toString(); };
            err = name + " must be from " + text(lo) + " to " + text(hi) + ", not " + v.toString();
            return false;
        }
        return inner->set(self, v, err);
    }
};
} // namespace

std::shared_ptr<FieldAccess> rangedAccess(std::string name, std::shared_ptr<FieldAccess> inner, double lo, double hi) {
    auto r = std::make_shared<RangedAccess>();
    r->name = std::move(name);
    r->inner = std::move(inner);
    r->lo = lo;
    r->hi = hi;
    return r;
}

// The base is looked up at this moment, so it must already be registered. If it is missing, an
// error is logged and the class stays without a base, which hides inherited fields and methods
// from every lookup. A baseType of void means the class has no base to look for.
ClassInfo& newClass(std::string name, std::type_index type, std::type_index baseType) {
    auto& r = registry();
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = type;
    if (baseType != std::type_index(typeid(void))) {
        info->base = classInfoByType(baseType);
        if (!info->base) Log::error("reflection: base of " + info->name + " is not registered");
    }
    // Taken before the move below; moving the unique_ptr does not move the record, so the
    // reference stays good.
    ClassInfo& ref = *info;
    r.byName[ref.name] = &ref;
    r.byType[type] = std::move(info);
    return ref;
}

} // namespace detail

// addr must point to a live value of exactly the type that t describes, since the casts are
// unchecked. A kind the switch does not handle gives a default Value.
Value readValue(const TypeDesc& t, const void* addr) {
    switch (t.kind) {
    case Kind::Bool: return Value(*static_cast<const bool*>(addr));
    case Kind::Int: return Value(*static_cast<const int*>(addr));
    case Kind::Float: return Value(*static_cast<const float*>(addr));
    case Kind::String: return Value(*static_cast<const std::string*>(addr));
    case Kind::Vec2: {
        auto& v = *static_cast<const Vec2*>(addr);
        return floats({v.x, v.y});
    }
    case Kind::Vec3: {
        auto& v = *static_cast<const Vec3*>(addr);
        return floats({v.x, v.y, v.z});
    }
    case Kind::Vec4: {
        auto& v = *static_cast<const Vec4*>(addr);
        return floats({v.x, v.y, v.z, v.w});
    }
    // Written as x, y, z, w, although glm's constructor takes w first; writeValue puts them back
    // in order.
    case Kind::Quat: {
        auto& q = *static_cast<const Quat*>(addr);
        return floats({q.x, q.y, q.z, q.w});
    }
    case Kind::Color: {
        auto& c = *static_cast<const Color*>(addr);
        return floats({c.r, c.g, c.b, c.a});
    }
    // A named value is written as its name and an unnamed one as its number. writeValue takes both
    // forms, so either can be read back.
    case Kind::Enum: {
        const int v = t.enumGet(addr);
        if (const char* n = t.enumInfo ? t.enumInfo->nameOf(v) : nullptr) return Value(n);
        return Value(v);
    }
    case Kind::Ref: return Value(t.refGet(addr));
    case Kind::Asset: return Value(t.assetGet(addr));
    case Kind::Record: {
        const RecordInfo* rec = t.record();
        Value::Map m;
        // Goes through each field's accessor instead of its address, so a field that has no
        // address can be read too. The const_cast is needed because get() takes a plain void*.
        for (const auto& f : rec->fields) m.emplace_back(f.name, f.access->get(const_cast<void*>(addr)));
        return Value(std::move(m));
    }
    case Kind::List: {
        const TypeDesc* e = t.element();
        Value::List l;
        const size_t n = t.listSize(addr);
        l.reserve(n);
        for (size_t i = 0; i < n; ++i) l.push_back(readValue(*e, t.listAt(const_cast<void*>(addr), i)));
        return Value(std::move(l));
    }
    case Kind::Event: return sceneEventToValue(*static_cast<const SceneEvent*>(addr));
    case Kind::Curve: {
        Value::List l;
        for (const auto& k : static_cast<const AnimationCurve*>(addr)->keys)
            l.push_back(floats({k.time, k.value, k.inTangent, k.outTangent}));
        return Value(std::move(l));
    }
    }
    return {};
}

// Stores v at addr after checking that it fits the kind, and fills err when it returns false.
// Records and lists are written in place piece by piece, so after a failure the parts before the
// bad one keep their new values. Curves change only on full success.
bool writeValue(const TypeDesc& t, void* addr, const Value& v, std::string& err) {
    switch (t.kind) {
    case Kind::Bool:
        // The integers 0 and 1 count as bools; any other integer falls through to the type check
        // and is refused.
        if (v.type() == Value::Type::Int && (v.asInt() == 0 || v.asInt() == 1)) {
            *static_cast<bool*>(addr) = v.asInt() == 1;
            return true;
        }
        if (!expect(v, Value::Type::Bool, "bool", err)) return false;
        *static_cast<bool*>(addr) = v.asBool();
        return true;
    case Kind::Int: {
        // A float is accepted when it is whole: 3.0 passes and 3.5 does not. NaN is refused here
        // too, since it never equals itself.
        if (v.type() == Value::Type::Float && std::floor(v.asFloat()) != v.asFloat()) {
            err = "expected int, got " + v.toString();
            return false;
        }
        if (!v.isNumber()) {
            err = std::string("expected int, got ") + v.typeName();
            return false;
        }
        const double d = v.asFloat();
        // Checked as a double, which holds every 32-bit int exactly, before the value is narrowed.
        // Infinity passes the whole-number test above and is stopped here.
        if (d < -2147483648.0 || d > 2147483647.0) {
            err = "int out of range: " + v.toString();
            return false;
        }
        *static_cast<int*>(addr) = int(v.asInt());
        return true;
    }
    case Kind::Float:
        if (!v.isNumber()) {
            err = std::string("expected float, got ") + v.typeName();
            return false;
        }
        *static_cast<float*>(addr) = float(v.asFloat());
        return true;
    case Kind::String:
        if (!expect(v, Value::Type::String, "string", err)) return false;
        *static_cast<std::string*>(addr) = v.asString();
        return true;
    case Kind::Vec2:
    case Kind::Vec3:
    case Kind::Vec4:
    case Kind::Quat:
    case Kind::Color: {
        // The last default is a colour's alpha, so [1, 0.5, 0] becomes an opaque colour. The other
        // kinds must supply all their numbers. A quaternion is normalised when stored, so its list
        // need not have unit length.
        float f[4] = {0, 0, 0, 1};
        size_t got = 0;
        const size_t n = t.kind == Kind::Vec2 ? 2 : t.kind == Kind::Vec3 ? 3 : 4;
        const size_t minN = t.kind == Kind::Color ? 3 : n;   // a colour may leave out alpha
        if (!readFloats(v, f, minN, n, got, err)) return false;
        if (t.kind == Kind::Vec2) *static_cast<Vec2*>(addr) = {f[0], f[1]};
        else if (t.kind == Kind::Vec3) *static_cast<Vec3*>(addr) = {f[0], f[1], f[2]};
        else if (t.kind == Kind::Vec4) *static_cast<Vec4*>(addr) = {f[0], f[1], f[2], f[3]};
        else if (t.kind == Kind::Quat) *static_cast<Quat*>(addr) = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
        else *static_cast<Color*>(addr) = {f[0], f[1], f[2], f[3]};
        return true;
    }
    case Kind::Enum: {
        if (v.type() == Value::Type::String) {
            int x = 0;
            if (!t.enumInfo || !t.enumInfo->valueOf(v.asString(), x)) {
                err = "unknown enumeration value \"" + v.asString() + "\"";
                return false;
            }
            t.enumSet(addr, x);
            return true;
        }
        if (v.type() != Value::Type::Int) {
            err = std::string("expected an enumeration name or number, got ") + v.typeName();
            return false;
        }
        // The number is not compared with the known names, which lets an unnamed value written by
        // readValue come back.
        t.enumSet(addr, int(v.asInt()));
        return true;
    }
    case Kind::Ref: {
        if (v.isNone()) {
            t.refSet(addr, nullptr);
            return true;
        }
        if (!expect(v, Value::Type::Object, "object reference", err)) return false;
        Object* o = v.asObject();
        if (!t.accepts(o)) {
            err = "reference of the wrong type";
            return false;
        }
        t.refSet(addr, o);
        return true;
    }
    case Kind::Asset: {
        if (v.isNone()) {
            t.assetSet(addr, nullptr);
            return true;
        }
        if (!expect(v, Value::Type::Asset, "asset", err)) return false;
        // assetSet does the type check itself: false means the asset is of another type, and the
        // message names both.
        if (!t.assetSet(addr, v.asAsset())) {
            err = std::string("expected a ") + t.name + " asset, got a " + v.asAsset()->assetType();
            return false;
        }
        return true;
    }
    case Kind::Record: {
        if (!expect(v, Value::Type::Map, "record", err)) return false;
        const RecordInfo* rec = t.record();
        // Only the keys present in the map are written, so a partial map updates some fields and
        // leaves the rest as they were. An unknown key is an error.
        for (const auto& [key, fv] : v.asMap()) {
            const FieldInfo* f = nullptr;
            for (const auto& cand : rec->fields)
                if (cand.name == key) f = &cand;
            if (!f) {
                err = "unknown field \"" + key + "\" of " + rec->name;
                return false;
            }
            // Each level puts its own place in front of the inner message, which adds up to a path
            // such as "points: element 1: expected 3 numbers, got 2".
            std::string sub;
            if (!f->access->set(addr, fv, sub)) {
                err = key + ": " + sub;
                return false;
            }
        }
        return true;
    }
    case Kind::List: {
        if (!expect(v, Value::Type::List, "list", err)) return false;
        const auto& l = v.asList();
        const TypeDesc* e = t.element();
        const size_t old = t.listSize(addr);
        // Resized first because elements are written in place. Those that already existed keep
        // their content, so a partial record in the list updates an old element instead of
        // replacing it.
        t.listResize(addr, l.size());
        for (size_t i = 0; i < l.size(); ++i) {
            std::string sub;
            if (!writeValue(*e, t.listAt(addr, i), l[i], sub)) {
                // Drops the elements added by this failed write. With 2 old elements, 5 new ones
                // and a failure at index 3, the list returns to size 2, and those two hold the new
                // values.
                t.listResize(addr, std::min(old, l.size()));
                err = "element " + std::to_string(i) + ": " + sub;
                return false;
            }
        }
        return true;
    }
    case Kind::Event: return sceneEventFromValue(*static_cast<SceneEvent*>(addr), v, err);
    case Kind::Curve: {
        if (!expect(v, Value::Type::List, "list of curve keys", err)) return false;
        // Keys are collected in a local curve and moved into place only after all checks pass, so
        // a bad list leaves the target unchanged. A key needs time and value; missing tangents are
        // 0.
        AnimationCurve c;
        for (const auto& k : v.asList()) {
            float f[4] = {0, 0, 0, 0};
            size_t got = 0;
            if (!readFloats(k, f, 2, 4, got, err)) return false;
            c.keys.push_back({f[0], f[1], f[2], f[3]});
        }
        // Equal times are allowed; only a step backwards is refused.
        for (size_t i = 1; i < c.keys.size(); ++i)
            if (c.keys[i].time < c.keys[i - 1].time) {
                err = "curve keys out of time order";
                return false;
            }
        *static_cast<AnimationCurve*>(addr) = std::move(c);
        return true;
    }
    }
    err = "unsupported field kind";
    return false;
}

// Searches from this class towards its bases, so a derived field hides a base field of the same
// name. The pointer refers into the class's field container and lasts only as long as that does.
const FieldInfo* ClassInfo::findField(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Overloads are told apart by the number of arguments alone; among those with the same count in
// one class, the first registered is found.
const MethodInfo* ClassInfo::findMethod(std::string_view n, size_t argCount) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& m : c->methods)
            if (m.name == n && m.params.size() == argCount) return &m;
    return nullptr;
}

// Ignores the argument count. findCallable uses it to tell a wrong count from a missing method.
const MethodInfo* ClassInfo::findMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& m : c->methods)
            if (m.name == n) return &m;
    return nullptr;
}

const FieldInfo* ClassInfo::findStaticField(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& f : c->staticFields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::findStaticMethod(std::string_view n, size_t argCount) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& m : c->staticMethods)
            if (m.name == n && m.params.size() == argCount) return &m;
    return nullptr;
}

// A class counts as its own kind. Comparing addresses is enough because a class is represented by
// its registry record.
bool ClassInfo::isA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == other) return true;
    return false;
}

// Lists base fields before derived ones, the reverse of the lookup order. Hidden base fields are
// included, so one name can occur twice.
std::vector<const FieldInfo*> ClassInfo::allFields() const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

const ClassInfo* Reflection::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// Object is polymorphic, so typeid gives the dynamic type. The match is exact: an unregistered
// class derived from a registered one gives null.
const ClassInfo* Reflection::classOf(const Object& o) { return detail::classInfoByType(typeid(o)); }

// The result is in name order, because byName is a sorted map.
std::vector<const ClassInfo*> Reflection::all() {
    std::vector<const ClassInfo*> out;
    for (auto& [n, c] : registry().byName) out.push_back(c);
    return out;
}

namespace {

// Returns at least one part, even for an empty path, so walk can read parts[0] without a check.
// "a.2" gives "a" and "2", and a trailing dot adds an empty part. The views point into path, which
// must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) dot = path.size();
        parts.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

// Descends through member fields and list elements; the last step may be a property.
struct Cursor {
    const TypeDesc* type = nullptr;
    // Null when the step reached is a property, which can only be read and written through its
    // accessor.
    void* addr = nullptr;
    const FieldInfo* leafField = nullptr;   // set when the last step is a field
    // The object or record that holds leafField, which is the self its accessor expects.
    void* leafSelf = nullptr;
};

// Resolves the first part as a field of the class, inherited ones included, then moves cur one
// step per part. For "items.2.name" it goes from the list field to the element at index 2, then to
// that record's field. On failure cur may be left at an intermediate step and should not be used.
bool walk(const ClassInfo& cls, void* self, std::string_view path, Cursor& cur, std::string& err) {
    const auto parts = splitPath(path);
    const FieldInfo* f = cls.findField(parts[0]);
    if (!f) {
        err = "no field \"" + std::string(parts[0]) + "\" in " + cls.name;
        return false;
    }
    cur = {f->type, f->access->address(self), f, self};
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        if (!cur.addr) {
            err = std::string(parts[i - 1]) + " is a property and has no parts";
            return false;
        }
        if (cur.type->kind == Kind::List) {
            size_t idx = 0;
            // Parsing into an unsigned type refuses a minus sign, the end check refuses trailing
            // text such as "2x", and an index too large for size_t fails through ec.
            auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), idx);
            if (ec != std::errc() || ptr != p.data() + p.size()) {
                err = "\"" + std::string(p) + "\" is not a list index";
                return false;
            }
            if (idx >= cur.type->listSize(cur.addr)) {
                err = "index " + std::string(p) + " out of range (size " +
                      std::to_string(cur.type->listSize(cur.addr)) + ")";
                return false;
            }
            const TypeDesc* e = cur.type->element();
            // An element has no field of its own, so leafField is cleared; setFieldPath then knows
            // to write it directly.
            cur = {e, cur.type->listAt(cur.addr, idx), nullptr, nullptr};
        } else if (cur.type->kind == Kind::Record) {
            const RecordInfo* rec = cur.type->record();
            const FieldInfo* sub = nullptr;
            for (const auto& cand : rec->fields)
                if (cand.name == p) sub = &cand;
            if (!sub) {
                err = "no field \"" + std::string(p) + "\" in " + rec->name;
                return false;
            }
            void* recSelf = cur.addr;
            cur = {sub->type, sub->access->address(recSelf), sub, recSelf};
        } else {
            err = std::string(parts[i - 1]) + " has no field \"" + std::string(p) + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

bool getFieldPath(const ClassInfo& cls, void* self, std::string_view path, Value& out, std::string& err) {
    Cursor c;
    if (!walk(cls, self, path, c, err)) return false;
    // A null address means a property, so its getter is called instead.
    out = c.addr ? readValue(*c.type, c.addr) : c.leafField->access->get(c.leafSelf);
    return true;
}

bool setFieldPath(const ClassInfo& cls, void* self, std::string_view path, const Value& v, std::string& err) {
    Cursor c;
    if (!walk(cls, self, path, c, err)) return false;
    // Fields go through their accessor so that range checks and property setters apply. Only list
    // elements fall through to the direct write below.
    if (c.leafField) return c.leafField->access->set(c.leafSelf, v, err);
    return writeValue(*c.type, c.addr, v, err);
}

// Finds a method by name and argument count on the target's dynamic class. It returns null with
// the reason in err, and does not look at the argument types.
const MethodInfo* findCallable(const Object& target, std::string_view method, size_t argCount, std::string& err) {
    const ClassInfo* cls = Reflection::classOf(target);
    if (!cls) {
        err = "the object's class is not registered";
        return nullptr;
    }
    const MethodInfo* m = cls->findMethod(method, argCount);
    if (!m) {
        if (cls->findMethod(method)) err = std::string(method) + " takes a different number of arguments";
        else err = "no operation \"" + std::string(method) + "\" in " + cls->name;
    }
    return m;
}

bool callMethod(Object& target, std::string_view method, const std::vector<Value>& args, Value& ret, std::string& err) {
    const MethodInfo* m = findCallable(target, method, args.size(), err);
    // The call happens only when the lookup succeeded; otherwise err already holds the reason. The
    // target is passed as a pointer to its Object part, so the callee has to cast back from
    // Object*.
    return m && m->call(static_cast<void*>(&target), args, ret, err);
}

} // namespace engine
