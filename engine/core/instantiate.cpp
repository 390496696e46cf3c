// Deep copy of object trees through reflection.
#include <unordered_map>

#include "engine/core/engine_impl.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

using RemapTable = std::unordered_map<const Object*, Object*>;

// Rewrites object references inside v in place, going down through lists and map values. A
// reference with an entry in the map is switched to the copy. One without an entry, such as a link
// to an object outside the copied tree, is left alone, so the copy shares that target with the
// original.
void remapValue(Value& v, const RemapTable& map) {
    switch (v.type()) {
    case Value::Type::Object: {
        auto it = map.find(v.asObject());
        if (it != map.end()) v = Value(it->second);
        break;
    }
    case Value::Type::List:
        for (auto& e : v.asList()) remapValue(e, map);
        break;
    case Value::Type::Map:
        for (auto& [k, e] : v.asMap()) remapValue(e, map);
        break;
    default: break;
    }
}

// A copied component whose fields are still to be filled. Fields wait until the whole tree exists,
// because a field may refer to an object that is cloned later.
struct Pair {
    const Component* from;
    Component* to;
    const ClassInfo* cls;
};

// Builds the objects and bare components depth first and records them in map and pairs; no
// reflected field is copied here. parentClone is null for the root of the copy.
GameObject* cloneTree(EngineImpl& m, const GameObject& src, Transform* parentClone, RemapTable& map,
                      std::vector<Pair>& pairs) {
    GameObject* g = m.newObject(src.name(), *m.limbo);
    g->setTag(src.tag());
    g->setLayer(src.layer());
    g->setActive(src.activeSelf());
    if (parentClone) g->transform().setParent(parentClone, false);
    const Transform& st = src.transform();
    g->transform().setLocalPosition(st.localPosition());
    g->transform().setLocalRotation(st.localRotation());
    g->transform().setLocalScale(st.localScale());
    map[&src] = g;
    // The transform comes with the new object instead of through addComponent, so it is mapped by
    // hand here and skipped in the loop below.
    map[&st] = &g->transform();
    for (auto& c : src.components()) {
        if (c.get() == &st || c->isDestroying()) continue;
        const ClassInfo* cls = Reflection::classOf(*c);
        if (!cls || !cls->create) {
            Log::warning("instantiate: a component of " + src.path() + " has no registered class and is not copied");
            continue;
        }
        Component* copy = g->addComponent(*cls);
        if (!copy) continue;
        map[c.get()] = copy;
        pairs.push_back({c.get(), copy, cls});
    }
    for (Transform* child : st.children()) cloneTree(m, child->gameObject(), &g->transform(), map, pairs);
    return g;
}

} // namespace

GameObject* EngineImpl::instantiate(const GameObject& original, Transform* parent, bool keepWorld, const Vec3* pos,
                                    const Quat* rot) {
    auto& m = *this;
    RemapTable map;
    std::vector<Pair> pairs;
    GameObject* root = cloneTree(m, original, nullptr, map, pairs);
    // By now the map holds the whole copied tree, so references between its members can be
    // redirected whichever way they point.
    for (const Pair& p : pairs) {
        for (const FieldInfo* f : p.cls->allFields()) {
            if (!f->saved) continue;
            // Both pointers pass through Object* before they lose their type, the same form in
            // which callMethod hands its target over.
            void* from = static_cast<Object*>(const_cast<Component*>(p.from));
            void* to = static_cast<Object*>(p.to);
            Value v = f->access->get(from);
            remapValue(v, map);
            std::string err;
            if (!f->access->set(to, v, err))
                Log::warning("instantiate: field " + f->name + " of " + p.cls->name + " not copied: " + err);
        }
    }
    Transform& t = root->transform();
    const Transform& src = original.transform();
    if (parent) {
        if (keepWorld) {
            // With no parent yet, the local pose is the world pose, so the original's world values
            // are written before the root is attached.
            t.setLocalPosition(src.position());
            t.setLocalRotation(src.rotation());
            t.setParent(parent, true);
        } else {
            t.setParent(parent, false);
        }
    } else {
        // A root copy keeps the original's world pose and joins the active scene.
        t.setLocalPosition(src.position());
        t.setLocalRotation(src.rotation());
        m.removeRoot(root);
        m.active->roots_.push_back(root);
        root->setSceneRecursive(m.active.get());
    }
    if (pos) t.setPosition(*pos);
    if (rot) t.setRotation(*rot);
    // Comes last, so it runs on a copy whose fields, parent and pose are already set.
    root->refreshActive();
    return root;
}

GameObject* instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return Engine::current().impl().instantiate(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::current().impl().instantiate(original, parent, false, &position, &rotation);
}

} // namespace engine
