#pragma once
// Private to engine/io: a parsed scene file as a plan of objects, and the JSON type behind it.
// Only engine/io's .cpp files include this (it pulls in nlohmann/json).
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/scene_file.hpp"

namespace engine {

struct ClassInfo;
struct FieldInfo;
class Object;
class Value;
struct TypeDesc;

namespace io {

// Parsed files use std::map objects: their nodes never move, so an object's storage address
// identifies it for the duplicate-key notes below. Fields are applied in the order their class
// declares them, not the order of the file.
using Json = nlohmann::json;

struct FieldPlan {
    const FieldInfo* field = nullptr;
    const Json* value = nullptr;   // points into SceneFileData::doc
};

struct ComponentPlan {
    const ClassInfo* cls = nullptr;
    std::vector<FieldPlan> fields;
};

struct ObjectPlan {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    std::string path;   // names from the file's root, for messages
    std::vector<FieldPlan> transform;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};

// Finds objects by path among those built from one file.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual GameObject* findPath(const std::string& path) const = 0;
};

} // namespace io

class SceneFileData {
public:
    std::string source;
    io::Json doc;
    std::vector<io::ObjectPlan> roots;
    size_t objectCount = 0;
    // Objects of `doc` in which a key appears twice, by the address of their storage.
    std::unordered_map<const void*, std::string> duplicateKeys;

    const std::string* duplicateIn(const io::Json& j) const;
};

namespace io {

// The JSON value `j` of a field as a Value, resolving references through `refs`; false with a reason
// in `err`. `type` is the field's type where known (null inside untyped parts such as event
// arguments); it decides how {"asset": ...} is looked up and how records and lists are read.
bool toValue(const SceneFileData& data, const Json& j, const TypeDesc* type, const ReferenceResolver& refs,
             Value& out, std::string& err, int depth = 0);

// `s` with control characters escaped (\n, \u0001), so a message quoting file content stays one line.
std::string printable(std::string_view s);

// Finds an object by path among `roots` (first match at each level).
GameObject* findInRoots(const std::vector<GameObject*>& roots, const std::string& path);

// Deepest nesting of arrays and objects accepted in a file; keeps a hostile file from exhausting the
// stack of anything that walks it.
inline constexpr int kMaxJsonDepth = 512;

} // namespace io
} // namespace engine
