#pragma once
// Reflection: each class declares its public fields and callable operations once,
//   static void reflect(TypeInfo<T>& t) { t.field("speed", &T::speed).method("Stop", &T::Stop); }
// and that one declaration serves scene files, scene events, automation, instantiate and debug dumps.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

namespace engine {

class Component;
class SceneEvent;
struct AnimationCurve;
struct RecordInfo;
struct ClassInfo;

enum class Kind { Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, Enum, Ref, Asset, Record, List, Event, Curve };

struct EnumInfo {
    std::vector<std::pair<std::string, int>> names;
    const char* nameOf(int v) const;
    bool valueOf(std::string_view name, int& out) const;
};

// How values of one C++ type are read and written.
struct TypeDesc {
    Kind kind;
    std::string name;   // "int", "Vec3", target class of a Ref, asset type, record name
    // Enum
    EnumInfo* enumInfo = nullptr;
    int (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, int) = nullptr;
    // Ref
    bool (*accepts)(Object*) = nullptr;
    Object* (*refGet)(const void*) = nullptr;
    void (*refSet)(void*, Object*) = nullptr;
    // Asset
    std::shared_ptr<Asset> (*assetGet)(const void*) = nullptr;
    bool (*assetSet)(void*, const std::shared_ptr<Asset>&) = nullptr;
    // Record
    const RecordInfo* (*record)() = nullptr;
    // List
    const TypeDesc* (*element)() = nullptr;
    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
};

// Reads the value stored at `addr` (of type `t`).
Value readValue(const TypeDesc& t, const void* addr);
// Writes `v` into `addr`, converting where it is safe (int to float, list to vector, name to enum).
// On a mismatch returns false and says why in `err`; the stored value is then unchanged.
bool writeValue(const TypeDesc& t, void* addr, const Value& v, std::string& err);

struct FieldAccess {
    virtual ~FieldAccess() = default;
    virtual void* address(void* self) const = 0;   // null for properties
    virtual Value get(void* self) const = 0;
    virtual bool set(void* self, const Value& v, std::string& err) const = 0;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    std::shared_ptr<FieldAccess> access;
    bool isProperty = false;   // get/set through operations; instantiate and files skip it unless saved
    bool saved = true;         // written to scene files and copied by instantiate
};

struct MethodInfo {
    std::string name;
    std::vector<const TypeDesc*> params;
    const TypeDesc* result = nullptr;   // null for void
    // self is ignored for static operations.
    std::function<bool(void* self, const std::vector<Value>& args, Value& ret, std::string& err)> call;
    // Whether `call` would take `args`: converts them to the parameters as it does, calling nothing.
    bool (*accepts)(const std::vector<Value>& args, std::string& err) = nullptr;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
};

struct ClassInfo : RecordInfo {
    const ClassInfo* base = nullptr;
    std::type_index type = typeid(void);
    Component* (*create)() = nullptr;   // null when it cannot be added by name
    uint8_t callMask = 0xff;            // per-frame calls a behaviour class overrides
    bool (*isInstance)(const Object*) = nullptr;
    std::vector<FieldInfo> staticFields;
    std::vector<MethodInfo> staticMethods;

    // Searches this class, then its bases.
    const FieldInfo* findField(std::string_view name) const;
    const MethodInfo* findMethod(std::string_view name, size_t argCount) const;
    const MethodInfo* findMethod(std::string_view name) const;   // any arity
    const FieldInfo* findStaticField(std::string_view name) const;
    const MethodInfo* findStaticMethod(std::string_view name, size_t argCount) const;
    bool isA(const ClassInfo* other) const;
    // Every field of the class and its bases, bases first.
    std::vector<const FieldInfo*> allFields() const;
};

// ---- mapping C++ types to TypeDesc ----------------------------------------------------------

template <class C> class TypeInfo;

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
// The object type a Ref<T> or a T* field points at.
template <class T> struct RefTarget { using type = typename IsRef<T>::Target; };
template <class T> struct RefTarget<T*> { using type = T; };
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Elem = T; };
template <class T, class = void> struct HasReflect : std::false_type {};
// True only when T declares its own reflect (an inherited one describes the base).
template <class T>
struct HasReflect<T, std::void_t<decltype(&T::reflect)>>
    : std::bool_constant<std::is_same_v<decltype(&T::reflect), void (*)(TypeInfo<T>&)>> {};
template <class T, class = void> struct HasRecordName : std::false_type {};
template <class T> struct HasRecordName<T, std::void_t<decltype(T::recordName)>> : std::true_type {};

EnumInfo* enumInfoFor(std::type_index t);
const char* className(std::type_index t);   // registered name, or "Object"
template <class R> const RecordInfo* recordInfoOf();
} // namespace detail

template <class T> const TypeDesc* typeDescOf();

// Names for an enumeration's values (used by files and automation; numbers are accepted too).
template <class E>
void reflectEnum(std::vector<std::pair<std::string, int>> names) {
    detail::enumInfoFor(typeid(E))->names = std::move(names);
}

template <class T>
TypeDesc makeTypeDesc() {
    TypeDesc d{Kind::Int, ""};
    if constexpr (std::is_same_v<T, bool>) {
        d = {Kind::Bool, "bool"};
    } else if constexpr (std::is_enum_v<T>) {
        d.kind = Kind::Enum;
        d.name = "enum";
        d.enumInfo = detail::enumInfoFor(typeid(T));
        d.enumGet = [](const void* p) { return int(*static_cast<const T*>(p)); };
        d.enumSet = [](void* p, int v) { *static_cast<T*>(p) = T(v); };
    } else if constexpr (std::is_same_v<T, int>) {
        d = {Kind::Int, "int"};
    } else if constexpr (std::is_same_v<T, float>) {
        d = {Kind::Float, "float"};
    } else if constexpr (std::is_same_v<T, std::string>) {
        d = {Kind::String, "string"};
    } else if constexpr (std::is_same_v<T, Vec2>) {
        d = {Kind::Vec2, "Vec2"};
    } else if constexpr (std::is_same_v<T, Vec3>) {
        d = {Kind::Vec3, "Vec3"};
    } else if constexpr (std::is_same_v<T, Vec4>) {
        d = {Kind::Vec4, "Vec4"};
    } else if constexpr (std::is_same_v<T, Quat>) {
        d = {Kind::Quat, "Quat"};
    } else if constexpr (std::is_same_v<T, Color>) {
        d = {Kind::Color, "Color"};
    } else if constexpr (std::is_same_v<T, SceneEvent>) {
        d = {Kind::Event, "SceneEvent"};
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        d = {Kind::Curve, "AnimationCurve"};
    } else if constexpr (detail::IsRef<T>::value || (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>)) {
        using Target = typename detail::RefTarget<T>::type;
        d.kind = Kind::Ref;
        d.name = "Ref";
        d.accepts = [](Object* o) { return o == nullptr || dynamic_cast<Target*>(o) != nullptr; };
        if constexpr (std::is_pointer_v<T>) {
            d.refGet = [](const void* p) -> Object* { return *static_cast<T const*>(p); };
            d.refSet = [](void* p, Object* o) { *static_cast<T*>(p) = dynamic_cast<Target*>(o); };
        } else {
            d.refGet = [](const void* p) -> Object* { return static_cast<const T*>(p)->get(); };
            d.refSet = [](void* p, Object* o) { *static_cast<T*>(p) = T(dynamic_cast<Target*>(o)); };
        }
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        using Target = typename detail::IsSharedPtr<T>::Target;
        static_assert(std::is_base_of_v<Asset, Target>, "shared_ptr fields hold assets");
        d.kind = Kind::Asset;
        d.name = Target::kAssetType;
        d.assetGet = [](const void* p) -> std::shared_ptr<Asset> { return *static_cast<const T*>(p); };
        d.assetSet = [](void* p, const std::shared_ptr<Asset>& a) {
            auto typed = std::dynamic_pointer_cast<Target>(a);
            if (a && !typed) return false;
            *static_cast<T*>(p) = std::move(typed);
            return true;
        };
    } else if constexpr (detail::IsVector<T>::value) {
        using E = typename detail::IsVector<T>::Elem;
        d.kind = Kind::List;
        d.name = "List";
        d.element = &typeDescOf<E>;
        d.listSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        d.listResize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        d.listAt = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (detail::HasReflect<T>::value && !std::is_base_of_v<Object, T>) {
        d.kind = Kind::Record;
        if constexpr (detail::HasRecordName<T>::value) d.name = T::recordName;
        else d.name = "record";
        d.record = &detail::recordInfoOf<T>;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
    return d;
}

template <class T>
const TypeDesc* typeDescOf() {
    static const TypeDesc desc = makeTypeDesc<T>();
    return &desc;
}

namespace detail {

template <class C>
C* selfAs(void* self) {
    if constexpr (std::is_base_of_v<Object, C>) return static_cast<C*>(static_cast<Object*>(self));
    else return static_cast<C*>(self);
}

template <class C, class F>
struct MemberAccess final : FieldAccess {
    F C::*member;
    explicit MemberAccess(F C::*m) : member(m) {}
    void* address(void* self) const override { return &(selfAs<C>(self)->*member); }
    Value get(void* self) const override { return readValue(*typeDescOf<F>(), address(self)); }
    bool set(void* self, const Value& v, std::string& err) const override {
        return writeValue(*typeDescOf<F>(), address(self), v, err);
    }
};

template <class F>
struct StaticAccess final : FieldAccess {
    F* ptr;
    explicit StaticAccess(F* p) : ptr(p) {}
    void* address(void*) const override { return ptr; }
    Value get(void*) const override { return readValue(*typeDescOf<F>(), ptr); }
    bool set(void*, const Value& v, std::string& err) const override { return writeValue(*typeDescOf<F>(), ptr, v, err); }
};

// A property: get and set through callables taking the object.
template <class F>
struct PropertyAccess final : FieldAccess {
    std::function<F(void*)> getter;
    std::function<void(void*, F)> setter;
    void* address(void*) const override { return nullptr; }
    Value get(void* self) const override {
        F v = getter(self);
        return readValue(*typeDescOf<F>(), &v);
    }
    bool set(void* self, const Value& v, std::string& err) const override {
        if (!setter) {
            err = "read-only";
            return false;
        }
        F tmp = getter(self);
        if (!writeValue(*typeDescOf<F>(), &tmp, v, err)) return false;
        setter(self, std::move(tmp));
        return true;
    }
};

template <class T>
bool argFromValue(const Value& v, T& out, std::string& err, size_t index) {
    if (!writeValue(*typeDescOf<T>(), &out, v, err)) {
        err = "argument " + std::to_string(index + 1) + ": " + err;
        return false;
    }
    return true;
}

// The arguments of a call converted to its parameters.
template <class... A, size_t... I>
bool argsFromValues(const std::vector<Value>& args, std::tuple<std::decay_t<A>...>& vals, std::string& err,
                    std::index_sequence<I...>) {
    if (args.size() != sizeof...(A)) {
        err = "expects " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
        return false;
    }
    return (argFromValue(args[I], std::get<I>(vals), err, I) && ... && true);
}

template <class... A>
bool acceptsArgs(const std::vector<Value>& args, std::string& err) {
    std::tuple<std::decay_t<A>...> vals{};
    return argsFromValues<A...>(args, vals, err, std::index_sequence_for<A...>{});
}

template <class R, class... A, class Fn, size_t... I>
bool invokeWith(Fn&& fn, const std::vector<Value>& args, Value& ret, std::string& err, std::index_sequence<I...> seq) {
    std::tuple<std::decay_t<A>...> vals{};
    if (!argsFromValues<A...>(args, vals, err, seq)) return false;
    if constexpr (std::is_void_v<R>) {
        fn(std::get<I>(vals)...);
        ret = Value();
    } else {
        std::decay_t<R> r = fn(std::get<I>(vals)...);
        if constexpr (std::is_same_v<std::decay_t<R>, Value>) ret = r;
        else ret = readValue(*typeDescOf<std::decay_t<R>>(), &r);
    }
    return true;
}

template <class R>
const TypeDesc* resultDesc() {
    if constexpr (std::is_void_v<R> || std::is_same_v<std::decay_t<R>, Value>) return nullptr;
    else return typeDescOf<std::decay_t<R>>();
}

const ClassInfo* classInfoByType(std::type_index t);
// `inner`, refusing numbers outside [lo, hi] before they reach it.
std::shared_ptr<FieldAccess> rangedAccess(std::string name, std::shared_ptr<FieldAccess> inner, double lo, double hi);

} // namespace detail

// The builder handed to `reflect`.
template <class C>
class TypeInfo {
public:
    TypeInfo(RecordInfo& rec, ClassInfo* cls) : rec_(rec), cls_(cls) {}

    template <class F>
    TypeInfo& field(const char* name, F C::*member) {
        rec_.fields.push_back({name, typeDescOf<F>(), std::make_shared<detail::MemberAccess<C, F>>(member)});
        return *this;
    }
    // A field the class inherits from a base that has no reflection of its own (a narrow interface
    // that lower layers see): it is described as the class's own.
    template <class F, class B>
        requires(!std::is_same_v<B, C> && std::is_base_of_v<B, C>)
    TypeInfo& field(const char* name, F B::*member) {
        return field(name, static_cast<F C::*>(member));
    }

    // Bounds the field or property declared last: a write of a number outside [lo, hi] fails naming the
    // field and the bounds, from automation, scene files and copies alike. For numbers that size memory
    // (counts, lengths), so that no input can make one write allocate without limit.
    TypeInfo& range(double lo, double hi) {
        if (rec_.fields.empty()) throw std::logic_error("range() follows the field it bounds");
        FieldInfo& f = rec_.fields.back();
        f.access = detail::rangedAccess(f.name, std::move(f.access), lo, hi);
        return *this;
    }

    // A value read and written through operations (not saved in scene files unless `saved`). The getter
    // may return by value or by const reference; the setter may take a value or a const reference.
    template <class G, class S = std::nullptr_t>
    TypeInfo& property(const char* name, G getter, S setter = nullptr, bool saved = false) {
        using F = std::decay_t<std::invoke_result_t<G, const C&>>;
        auto acc = std::make_shared<detail::PropertyAccess<F>>();
        acc->getter = [getter](void* s) -> F { return (detail::selfAs<C>(s)->*getter)(); };
        if constexpr (!std::is_null_pointer_v<S>) {
            if (setter) acc->setter = [setter](void* s, F v) { (detail::selfAs<C>(s)->*setter)(std::move(v)); };
        }
        rec_.fields.push_back({name, typeDescOf<F>(), acc, true, saved});
        return *this;
    }

    template <class R, class... A>
    TypeInfo& method(const char* name, R (C::*fn)(A...)) {
        MethodInfo m{name, {typeDescOf<std::decay_t<A>>()...}, detail::resultDesc<R>(), nullptr, &detail::acceptsArgs<A...>};
        m.call = [fn](void* self, const std::vector<Value>& args, Value& ret, std::string& err) {
            C* c = detail::selfAs<C>(self);
            return detail::invokeWith<R, A...>([c, fn](auto&&... a) -> R { return (c->*fn)(a...); }, args, ret, err,
                                               std::index_sequence_for<A...>{});
        };
        rec_.methods.push_back(std::move(m));
        return *this;
    }
    template <class R, class... A>
    TypeInfo& method(const char* name, R (C::*fn)(A...) const) {
        MethodInfo m{name, {typeDescOf<std::decay_t<A>>()...}, detail::resultDesc<R>(), nullptr, &detail::acceptsArgs<A...>};
        m.call = [fn](void* self, const std::vector<Value>& args, Value& ret, std::string& err) {
            C* c = detail::selfAs<C>(self);
            return detail::invokeWith<R, A...>([c, fn](auto&&... a) -> R { return (c->*fn)(a...); }, args, ret, err,
                                               std::index_sequence_for<A...>{});
        };
        rec_.methods.push_back(std::move(m));
        return *this;
    }

    template <class F>
    TypeInfo& staticField(const char* name, F* ptr) {
        requireClass();
        cls_->staticFields.push_back({name, typeDescOf<F>(), std::make_shared<detail::StaticAccess<F>>(ptr)});
        return *this;
    }
    template <class F>
    TypeInfo& staticProperty(const char* name, F (*getter)(), void (*setter)(F) = nullptr) {
        requireClass();
        auto acc = std::make_shared<detail::PropertyAccess<F>>();
        acc->getter = [getter](void*) { return getter(); };
        if (setter) acc->setter = [setter](void*, F v) { setter(std::move(v)); };
        cls_->staticFields.push_back({name, typeDescOf<F>(), acc, true, false});
        return *this;
    }
    template <class R, class... A>
    TypeInfo& staticMethod(const char* name, R (*fn)(A...)) {
        requireClass();
        MethodInfo m{name, {typeDescOf<std::decay_t<A>>()...}, detail::resultDesc<R>(), nullptr, &detail::acceptsArgs<A...>};
        m.call = [fn](void*, const std::vector<Value>& args, Value& ret, std::string& err) {
            return detail::invokeWith<R, A...>([fn](auto&&... a) -> R { return fn(a...); }, args, ret, err,
                                               std::index_sequence_for<A...>{});
        };
        cls_->staticMethods.push_back(std::move(m));
        return *this;
    }

private:
    void requireClass() {
        if (!cls_) throw std::logic_error("static members belong to registered classes, not records");
    }
    RecordInfo& rec_;
    ClassInfo* cls_;
};

namespace detail {
template <class R>
const RecordInfo* recordInfoOf() {
    static const RecordInfo info = [] {
        RecordInfo r;
        r.name = typeDescOf<R>()->name;
        TypeInfo<R> t(r, nullptr);
        R::reflect(t);
        return r;
    }();
    return &info;
}
ClassInfo& newClass(std::string name, std::type_index type, std::type_index baseType);
} // namespace detail

// The class registry: components, GameObject and classes with static members, by name and by type.
class Reflection {
public:
    // Registers class T under `name` (its bases first). `Base` is the reflected base class, or void.
    template <class T, class Base = void>
    static const ClassInfo& registerClass(const char* name) {
        if (const ClassInfo* existing = detail::classInfoByType(typeid(T))) return *existing;
        ClassInfo& c = detail::newClass(name, typeid(T), typeid(Base));
        if constexpr (std::is_base_of_v<Object, T>) {
            c.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        }
        if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            c.create = []() -> Component* { return new T(); };
        }
        if constexpr (std::is_base_of_v<Component, T>) c.callMask = T::template callMaskFor<T>();
        if constexpr (detail::HasReflect<T>::value) {
            TypeInfo<T> t(c, &c);
            T::reflect(t);
        }
        return c;
    }
    static const ClassInfo* find(std::string_view name);
    template <class T>
    static const ClassInfo* of() { return detail::classInfoByType(typeid(T)); }
    // The class of an object's dynamic type (null when not registered).
    static const ClassInfo* classOf(const Object& o);
    static std::vector<const ClassInfo*> all();
};

// Walks a dotted path of fields ("CanvasObj.LevelCompleteScreen", "GameThings.20.RewardCash").
// `self` is the object (for classes) or the record address; returns false with a reason.
bool getFieldPath(const ClassInfo& cls, void* self, std::string_view path, Value& out, std::string& err);
bool setFieldPath(const ClassInfo& cls, void* self, std::string_view path, const Value& v, std::string& err);

// The operation callMethod finds on `target` for `argCount` arguments (the first of that name and
// arity in its class, then its bases); null with the reason when there is none.
const MethodInfo* findCallable(const Object& target, std::string_view method, size_t argCount, std::string& err);

// Calls an operation by name on an object; picks the overload whose arity matches `args`.
bool callMethod(Object& target, std::string_view method, const std::vector<Value>& args, Value& ret, std::string& err);

} // namespace engine
