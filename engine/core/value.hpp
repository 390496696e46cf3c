#pragma once
// A value crossing the reflection boundary: scene files, automation, scene-event arguments.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Asset;

class Value {
public:
    enum class Type { None, Bool, Int, Float, String, Object, Asset, List, Map };
    using List = std::vector<Value>;
    using Map = std::vector<std::pair<std::string, Value>>;   // keeps the order of the source

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(int64_t i) : v_(i) {}
    Value(float f) : v_(double(f)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Object* o) : v_(Ref<Object>(o)) {}
    Value(Ref<Object> o) : v_(o) {}
    Value(std::shared_ptr<Asset> a) : v_(std::move(a)) {}
    Value(List l) : v_(std::move(l)) {}
    Value(Map m) : v_(std::move(m)) {}

    Type type() const { return Type(v_.index()); }
    bool isNone() const { return type() == Type::None; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Float; }

    bool asBool() const { return std::get<bool>(v_); }
    int64_t asInt() const;    // a float converts (truncated)
    double asFloat() const;   // an int converts
    const std::string& asString() const { return std::get<std::string>(v_); }
    Object* asObject() const { return std::get<Ref<Object>>(v_).get(); }
    const std::shared_ptr<Asset>& asAsset() const { return std::get<std::shared_ptr<Asset>>(v_); }
    const List& asList() const { return std::get<List>(v_); }
    List& asList() { return std::get<List>(v_); }
    const Map& asMap() const { return std::get<Map>(v_); }
    Map& asMap() { return std::get<Map>(v_); }
    const Value* find(std::string_view key) const;   // Map member, or null

    // "int", "string", "list", ... for error messages.
    const char* typeName() const;
    static const char* typeName(Type t);
    // A short readable rendering (debug output, error messages).
    std::string toString() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Ref<Object>, std::shared_ptr<Asset>, List, Map> v_;
};

} // namespace engine
