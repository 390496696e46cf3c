#include "engine/core/object.hpp"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct ObjectTable {
    std::vector<Slot> slots{1};   // slot 0 stays empty so a zero handle never resolves
    std::vector<uint32_t> freeSlots;
    uint64_t nextInstanceId = 1;
};
// Objects are made and resolved on the main thread only.
ObjectTable& table() {
    static ObjectTable t;
    return t;
}
} // namespace

Object::Object() {
    auto& t = table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    handle_ = {index, t.slots[index].generation};
    instanceId_ = t.nextInstanceId++;
}

Object::~Object() {
    auto& t = table();
    Slot& s = t.slots[handle_.index];
    s.object = nullptr;
    ++s.generation;   // every Ref to this slot now reads null
    t.freeSlots.push_back(handle_.index);
}

Object* Object::resolve(ObjectHandle h) {
    if (h.index == 0) return nullptr;
    auto& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

} // namespace engine
