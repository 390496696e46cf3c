/*
 * Keeps a tree of transforms and turns local position, rotation and scale into world poses on
 * demand. Pose setters store local values, converting world input through the parent, then call
 * markDirty(), which flags the whole subtree; localToWorldMatrix() rebuilds a flagged matrix when
 * it is next read. World rotation and scale are multiplied up the parent chain instead of cached.
 * Roots are ordered by their scene's root list, so reparenting must keep that list, the children
 * lists and the parent pointers in step.
 */
#include "engine/core/transform.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/engine_impl.hpp"
#include "engine/core/log.hpp"

namespace engine {

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

// A root has no parent list to search, so a temporary one is built from the scene's roots. Gives 0
// when there is neither parent nor scene.
int Transform::siblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (parent_) {
        list = &parent_->children_;
    } else if (Scene* s = gameObject().scene()) {
        for (GameObject* g : s->rootObjects()) roots.push_back(&g->transform());
        list = &roots;
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : int(it - list->begin());
}

void Transform::setSiblingIndex(int index) {
    if (parent_) {
        auto& l = parent_->children_;
        l.erase(std::find(l.begin(), l.end(), this));
        // Clamped after the erase, so the range counts only the other siblings: with three
        // children, a huge index becomes 2 and this one goes last.
        index = std::clamp(index, 0, int(l.size()));
        l.insert(l.begin() + index, this);
    } else if (Scene* s = gameObject().scene()) {
        auto& l = s->roots_;
        l.erase(std::find(l.begin(), l.end(), &gameObject()));
        index = std::clamp(index, 0, int(l.size()));
        l.insert(l.begin() + index, &gameObject());
    }
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

// Empty parts are skipped, so an empty path gives this transform and "a//b" equals "a/b". The
// first sibling with a matching name wins; later ones of the same name are not tried.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (!part.empty()) {
            const Transform* next = nullptr;
            for (Transform* c : cur->children_)
                if (c->gameObject().name() == part) {
                    next = c;
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Only unlinks. Entering the object in another list and marking it dirty is left to the caller, as
// setParent() does.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& l = parent_->children_;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    parent_ = nullptr;
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    // isChildOf() also counts the transform itself, so a self-parent is refused too. A loop in the
    // chain would make root() and the other walks up the parents run forever.
    if (p && p->isChildOf(*this)) {
        Log::error("cannot make " + gameObject().name() + " a child of its own descendant " + p->gameObject().name());
        return;
    }
    // The world pose is read before the links change, since it is computed through the old parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    GameObject& g = gameObject();
    auto& m = Engine::current().impl();
    // An object is listed either under a parent or among the scene's roots, so it leaves one list
    // before it enters the other.
    if (parent_) detachFromParent();
    else m.removeRoot(&g);
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        g.setSceneRecursive(p->gameObject().scene());
    } else {
        // A root lands in the running scene it came from; out of staging it joins the active scene.
        Scene* s = g.scene();
        if (!s || s == m.limbo.get()) s = m.active.get();
        s->roots_.push_back(&g);
        g.setSceneRecursive(s);
    }
    if (worldPositionStays) {
        const Quat pr = p ? p->rotation() : Quat(1, 0, 0, 0);
        localRotation_ = glm::normalize(glm::inverse(pr) * wr);
        const Vec3 ps = p ? p->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 becomes 3 locally. Where the parent's scale
        // is 0 there is nothing to divide by, so the world value is taken as it is.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        markDirty();
        localPosition_ = p ? Vec3(p->worldToLocalMatrix() * Vec4(wp, 1)) : wp;
    }
    // Needed even when the local values are kept, because the new parent changes the world matrix.
    markDirty();
    g.refreshActive();
}

// Visits the whole subtree even where it is already dirty, because version() must rise on every
// change, whether or not the matrix was read in between.
void Transform::markDirty() {
    worldDirty_ = true;
    ++version_;
    for (Transform* c : children_) c->markDirty();
}

uint64_t Transform::version() const { return version_; }

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
// Only the quaternion is stored, so the angles read back may differ from those set while meaning
// the same rotation.
Vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation_); }
void Transform::setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEuler(e)); }
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

// Points are scaled, rotated, moved, then taken through the parent's matrix. The recursion up the
// chain stops at the first clean ancestor. The result refers to the cache, so copy it if it must
// outlive a later change.
const Mat4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1)) : p;
    markDirty();
}

// Built from the quaternions because the matrix also holds scale. Ancestors multiply from the
// left, so the innermost rotation applies first.
Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

void Transform::setRotation(const Quat& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    markDirty();
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }

// Multiplies axis by axis and ignores the rotations between levels, so it is only approximate for
// a rotated child under a non-uniform scale.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

// Either order gives the same pose, as setPosition() uses only the parent's matrix. Both calls
// mark the subtree, so version() rises by 2.
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setRotation(q);
    setPosition(p);
}

Vec3 Transform::forward() const { return rotation() * kForward; }
Vec3 Transform::right() const { return rotation() * kRight; }
Vec3 Transform::up() const { return rotation() * kUp; }

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 d = target - position();
    // With the target this close there is no usable direction, so the rotation stays as it was.
    if (glm::length(d) < 1e-6f) return;
    setRotation(quatLookRotation(d, worldUp));
}

// A local delta is turned but not scaled: (0, 0, 2) on an object scaled by 10 still moves it 2
// world units.
void Transform::translate(const Vec3& delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
    const Quat q = quatFromEuler(e);
    // A product from the left turns about the world axes, one from the right about the object's
    // own.
    if (worldSpace) setRotation(q * rotation());
    else setLocalRotation(localRotation_ * q);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::reflect(TypeInfo<Transform>& t) {
    // Properties are bound to setters, not fields, so writes through reflection mark the subtree
    // dirty too.
    t.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition, true)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles, true)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale, true)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .method("setAsFirstSibling", &Transform::setAsFirstSibling)
        .method("setAsLastSibling", &Transform::setAsLastSibling);
}

} // namespace engine
