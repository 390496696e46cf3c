#pragma once
// Collision shapes. A collider with no body above it is static scenery; colliders under a body
// (same object, or children without a body of their own) are parts of that body's shape. Object
// scale applies. A trigger does not block anything: it reports overlaps (onTriggerEnter/Stay/Exit)
// and is never seen by wheel ray casts.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Rigidbody;

// Triangle data for mesh colliders (the render module's meshes convert to this).
struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;   // three per triangle
    // Texture coordinates, one per vertex (or empty): ray hits on the mesh report where they land.
    std::vector<Vec2> uvs;
};

namespace physics_detail {
struct ColliderState;
struct Access;
}

// What a collider looks like, in its object's local frame before scale.
struct ShapeDesc {
    enum class Type { Box, Sphere, Capsule, Mesh } type = Type::Box;
    Vec3 center{0};
    Vec3 size{1};        // box
    float radius = 0.5f; // sphere, capsule
    float height = 2.0f; // capsule, end to end
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const MeshData> mesh;
    bool convex = false;
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The body this collider belongs to (null for static scenery).
    Rigidbody* attachedRigidbody() const;

    virtual ShapeDesc shape() const = 0;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(TypeInfo<Collider>& t);

protected:
    Collider() = default;
    // Subclasses call this when a dimension changes.
    void shapeChanged();

private:
    friend struct physics_detail::Access;
    bool isTrigger_ = false;
    float friction_ = 0.6f, bounciness_ = 0.0f;
    physics_detail::ColliderState* state_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);
    ShapeDesc shape() const override;
    static void reflect(TypeInfo<BoxCollider>& t);

private:
    Vec3 center_{0}, size_{1};
};

class SphereCollider final : public Collider {
public:
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    ShapeDesc shape() const override;
    static void reflect(TypeInfo<SphereCollider>& t);

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }   // end to end, caps included
    void setHeight(float h);
    int direction() const { return direction_; }   // 0 x, 1 y, 2 z
    void setDirection(int axis);
    ShapeDesc shape() const override;
    static void reflect(TypeInfo<CapsuleCollider>& t);

private:
    Vec3 center_{0};
    float radius_ = 0.5f, height_ = 2.0f;
    int direction_ = 1;
};

// Static scenery uses the triangles as they are; on a body the mesh's convex hull is used, since
// moving bodies need convex parts.
class MeshCollider final : public Collider {
public:
    void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    void setMesh(std::shared_ptr<const MeshData> mesh);
    const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
    bool convex() const { return convex_; }
    void setConvex(bool on);
    ShapeDesc shape() const override;
    static void reflect(TypeInfo<MeshCollider>& t);

private:
    std::shared_ptr<const MeshData> mesh_;
    bool convex_ = false;
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};        // points from the other collider towards this one
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact as seen from one side: everything names the other side.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;   // the other body, if any
    GameObject* gameObject = nullptr;
    Vec3 relativeVelocity{0};         // this side's velocity minus the other's
    Vec3 impulse{0};                  // total impulse the solver applied to this side in the step
    std::vector<ContactPoint> contacts;
};

} // namespace engine
