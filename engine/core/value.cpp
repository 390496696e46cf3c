/*
 * Converts, searches and prints the dynamic values that cross the reflection boundary. Each
 * function branches on type(), which is the index of the variant's current alternative, so the
 * Type enum and the variant's list must keep the same order.
 */
#include "engine/core/value.hpp"

#include <sstream>

#include "engine/core/asset.hpp"

namespace engine {

// A float loses its fraction toward zero, so -2.7 gives -2. Other types, bool included, throw
// std::bad_variant_access.
int64_t Value::asInt() const {
    if (type() == Type::Float) return int64_t(std::get<double>(v_));
    return std::get<int64_t>(v_);
}

double Value::asFloat() const {
    if (type() == Type::Int) return double(std::get<int64_t>(v_));
    return std::get<double>(v_);
}

// A linear search in source order, so the first of two equal keys wins. A value that is not a map
// gives null instead of throwing.
const Value* Value::find(std::string_view key) const {
    if (type() != Type::Map) return nullptr;
    for (const auto& [k, v] : asMap())
        if (k == key) return &v;
    return nullptr;
}

const char* Value::typeName(Type t) {
    switch (t) {
    case Type::None: return "null";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    case Type::Object: return "object";
    case Type::Asset: return "asset";
    case Type::List: return "list";
    case Type::Map: return "map";
    }
    return "?";
}

const char* Value::typeName() const { return typeName(type()); }

std::string Value::toString() const {
    std::ostringstream os;
    switch (type()) {
    case Type::None: os << "null"; break;
    case Type::Bool: os << (asBool() ? "true" : "false"); break;
    case Type::Int: os << asInt(); break;
    // Default stream precision gives six significant digits: 0.1234567 prints as 0.123457, and 2.0
    // prints as 2, just like an int.
    case Type::Float: os << asFloat(); break;
    // Quotes inside the string are not escaped, so this text is for reading, not for parsing back.
    case Type::String: os << '"' << asString() << '"'; break;
    case Type::Object: os << (asObject() ? "<object>" : "null"); break;
    case Type::Asset: os << (asAsset() ? "<" + asAsset()->path + ">" : "null"); break;
    case Type::List: {
        os << '[';
        bool first = true;
        for (const auto& e : asList()) {
            if (!first) os << ", ";
            first = false;
            os << e.toString();
        }
        os << ']';
        break;
    }
    case Type::Map: {
        os << '{';
        bool first = true;
        for (const auto& [k, e] : asMap()) {
            if (!first) os << ", ";
            first = false;
            os << k << ": " << e.toString();
        }
        os << '}';
        break;
    }
    }
    return os.str();
}

} // namespace engine
