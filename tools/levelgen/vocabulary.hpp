#pragma once
// The vocabulary of track items and the behaviours the game attaches to them. The generator names
// an item ("fallZone", "jump", ...) and gets every component the table lists for it, with the fields
// it hands over. Behaviours that arrive in later work are in the table from the start: while their
// class is not registered, the item is made without them and the class is noted as skipped, so the
// same descriptions pick the behaviour up once it exists.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {
class GameObject;
}

namespace levelgen {

struct VocabularyEntry {
    const char* item;
    const char* component;
    const char* role;
};

// The whole table, in the order components are attached.
const std::vector<VocabularyEntry>& vocabulary();

// Fields for one component of an item: {component, field, value}.
struct VocabularyField {
    std::string component;
    std::string field;
    engine::Value value;
};

// Attaches the item's registered components to `obj` and sets the given fields (a field naming a
// component that was skipped is ignored; a field the registered class lacks is an error, thrown as
// std::runtime_error naming the object, class and field).
void attachItem(engine::GameObject& obj, const std::string& item, const std::vector<VocabularyField>& fields = {});

// Classes named by the table that were not registered when items asked for them.
const std::vector<std::string>& skippedComponents();

} // namespace levelgen
