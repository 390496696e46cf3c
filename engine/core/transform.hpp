/*
 * Declares a node of the scene tree that stores its pose relative to its parent and derives the
 * world pose when asked. The cached matrix and version() are right only if each pose change ends
 * in markDirty(), as the pose setters see to. Parent and child links are raw pointers that
 * setParent() changes together.
 */
#pragma once
// Position, rotation and scale relative to the parent; ordered children.
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Transform final : public Component {
public:
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default; `worldPositionStays = false` keeps the local values.
    void setParent(Transform* parent, bool worldPositionStays = true);
    // The transform itself when it has no parent.
    Transform* root();

    int childCount() const { return int(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    // Works among the parent's children, or among the scene's roots for a root; an index out of
    // range is clamped.
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // Child by relative path of names ("Wheels/FrontLeft"), inactive ones included.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& e);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& e);
    Vec3 lossyScale() const;
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    void lookAt(const Transform& target, const Vec3& worldUp = Vec3(0, 1, 0)) { lookAt(target.position(), worldUp); }
    void translate(const Vec3& delta, bool worldSpace = false);
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;
    Vec3 inverseTransformDirection(const Vec3& d) const;

    // Bumped on every change of this transform or an ancestor (cheap change detection).
    uint64_t version() const;

    static void reflect(TypeInfo<Transform>& t);

private:
    friend class GameObject;
    friend struct EngineImpl;
    friend class Engine;
    // Must follow any direct write to the pose fields or parent_, friends included, or stale world
    // matrices stay in use.
    void markDirty();
    void detachFromParent();

    Transform* parent_ = nullptr;
    // In sibling order; the parent_ of each entry points back here.
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    // The first component is w, so this is the identity rotation.
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    // Valid only while worldDirty_ is false; mutable so that const reads can rebuild it.
    mutable Mat4 world_{1};
    mutable bool worldDirty_ = true;
    // Starts at 1, so a watcher whose stored version is 0 sees a change on its first check.
    mutable uint64_t version_ = 1;
};

} // namespace engine
