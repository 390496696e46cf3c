/*
 * Keeps the physics world in step with each collider's settings. Enabling a collider adds it to
 * the world and disabling removes it; setters store a value and call shapeChanged(), which passes
 * the change on only while state_ is set. Subclasses differ just in their dimensions, which
 * shape() packs into a ShapeDesc. Removal and destruction use PhysicsWorld::find() and accept that
 * there may be no world, while adding and changing use current().
 */
#include "engine/physics/collider.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

using namespace physics_detail;

Collider::~Collider() {
    // A state still set means the collider was not taken out earlier, and the world would be left
    // with a dangling pointer. The subclass part is already destroyed at this point, so removal
    // must not call shape().
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::find()) w->removeCollider(*this);
}

void Collider::onEnable() { PhysicsWorld::current().addCollider(*this); }

void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->removeCollider(*this);
}

// Unlike the destructor this doesn't look at state_, so the world is told about disabled colliders
// too.
void Collider::onDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->colliderDestroyed(*this);
}

void Collider::shapeChanged() {
    // Without state_ there is nothing to update; the new values wait in the members until shape()
    // is asked for them.
    if (state_) PhysicsWorld::current().colliderChanged(*this);
}

void Collider::setIsTrigger(bool on) {
    // An unchanged flag returns early, so the world isn't notified for nothing.
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}
void Collider::setFriction(float f) {
    // Negative friction becomes 0; there is no upper limit, so 1.5 is kept.
    friction_ = std::max(f, 0.0f);
    shapeChanged();
}
void Collider::setBounciness(float b) {
    bounciness_ = std::clamp(b, 0.0f, 1.0f);
    shapeChanged();
}

// Walks up from the collider's own object. Say the parent's body has no state and the
// grandparent's has one: a simulated collider gets the grandparent's, one without state the
// parent's.
Rigidbody* Collider::attachedRigidbody() const {
    // The same rule the world applies at its next sync: the nearest simulated body above (or any
    // body above, for a collider that is not simulated itself).
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->isDestroying())
                if (!state_ || Access::state(*rb)) return rb;
    return nullptr;
}

void Collider::reflect(TypeInfo<Collider>& t) {
    t.property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger, true)
        .property("friction", &Collider::friction, &Collider::setFriction, true)
        .property("bounciness", &Collider::bounciness, &Collider::setBounciness, true);
}

// ---- box --------------------------------------------------------------------------------------

void BoxCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}
void BoxCollider::setSize(const Vec3& s) {
    size_ = s;
    shapeChanged();
}
// Fields that a box doesn't use keep their ShapeDesc defaults; `type` tells which ones count.
ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Box;
    d.center = center_;
    d.size = size_;
    return d;
}
void BoxCollider::reflect(TypeInfo<BoxCollider>& t) {
    t.property("center", &BoxCollider::center, &BoxCollider::setCenter, true)
        .property("size", &BoxCollider::size, &BoxCollider::setSize, true);
}

// ---- sphere -----------------------------------------------------------------------------------

void SphereCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}
void SphereCollider::setRadius(float r) {
    radius_ = std::max(r, 0.0f);
    shapeChanged();
}
ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Sphere;
    d.center = center_;
    d.radius = radius_;
    return d;
}
void SphereCollider::reflect(TypeInfo<SphereCollider>& t) {
    t.property("center", &SphereCollider::center, &SphereCollider::setCenter, true)
        .property("radius", &SphereCollider::radius, &SphereCollider::setRadius, true);
}

// ---- capsule ----------------------------------------------------------------------------------

void CapsuleCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}
void CapsuleCollider::setRadius(float r) {
    radius_ = std::max(r, 0.0f);
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    height_ = std::max(h, 0.0f);
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    // Out-of-range axes go to the nearest valid one: -1 becomes x, 5 becomes z.
    direction_ = std::clamp(axis, 0, 2);
    shapeChanged();
}
ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}
void CapsuleCollider::reflect(TypeInfo<CapsuleCollider>& t) {
    t.property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter, true)
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius, true)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight, true)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection, true);
}

// ---- mesh -------------------------------------------------------------------------------------

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    // Filled while still mutable, then handed on as const. The arrays are moved, not copied, and
    // uvs stays empty.
    auto m = std::make_shared<MeshData>();
    m->vertices = std::move(vertices);
    m->indices = std::move(indices);
    setMesh(std::shared_ptr<const MeshData>(std::move(m)));
}
void MeshCollider::setMesh(std::shared_ptr<const MeshData> mesh) {
    // The data is shared with the caller, and a null pointer clears the mesh. Only this call
    // reports a change, so a different mesh must be set through it.
    mesh_ = std::move(mesh);
    shapeChanged();
}
void MeshCollider::setConvex(bool on) {
    convex_ = on;
    shapeChanged();
}
ShapeDesc MeshCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Mesh;
    d.mesh = mesh_;
    d.convex = convex_;
    return d;
}
void MeshCollider::reflect(TypeInfo<MeshCollider>& t) {
    // The triangles are not registered here, only the flag; the scene writer goes by reflected
    // fields.
    t.property("convex", &MeshCollider::convex, &MeshCollider::setConvex, true);
}

} // namespace engine
