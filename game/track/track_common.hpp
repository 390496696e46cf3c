#pragma once
// Small helpers shared by the track's behaviours.
#include <utility>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {
class GameObject;
class BoxCollider;
class Collider;
class Transform;
} // namespace engine

namespace game {

// What a contact touched: the collider's object, or, when that part is untagged, the body it
// belongs to (a vehicle's chassis collider sits on an untagged child of the tagged vehicle).
engine::GameObject& contactObject(engine::Collider& other);

// Contacts with whole objects: a vehicle made of several colliders touches a trigger once. enter()
// is true for the first collider of an object to arrive, exit() for the last to leave.
class ContactSet {
public:
    bool enter(engine::GameObject& g);
    bool exit(engine::GameObject& g);

private:
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> touching_;
};

// The object's own box collider, or null.
engine::BoxCollider* boxOf(engine::GameObject& g);
void disableBox(engine::GameObject& g);

// Child `i` of `g`, or null.
engine::GameObject* childAt(engine::GameObject& g, int i);
// The parent object, or null.
engine::GameObject* parentOf(engine::GameObject& g);

} // namespace game
