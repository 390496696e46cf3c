/*
 * Bakes the meshes found under an object into one mesh held by that object, then hides its direct
 * children. The object leaves its parent for the bake and returns to its saved local position and
 * rotation afterwards.
 */
#include "game/track/effects/combine_mesh.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

void CombineMesh::CombineMeshInitiate() {
    Transform& t = transform();
    _parent = t.parent();
    _originalPosition = t.localPosition();
    _originalRotation = t.localRotation();
    _childMeshFilters.clear();
    for (MeshFilter* f : getComponentsInChildren<MeshFilter>()) _childMeshFilters.emplace_back(f);
    // At the origin the children's local-to-world matrices place them relative to this object.
    t.setParent(nullptr, true);
    t.setPositionAndRotation(Vec3(0), Quat(1, 0, 0, 0));

    auto* own = getComponent<MeshFilter>();
    _childMeshInstances.clear();
    for (const Ref<MeshFilter>& f : _childMeshFilters) {
        // The object's own filter receives the result, so its mesh must not be an input as well;
        // filters without a mesh are skipped.
        if (!f || f.get() == own || !f->mesh) continue;
        _childMeshInstances.push_back({f->mesh, 0, f->transform().localToWorldMatrix()});
    }
    std::shared_ptr<Mesh> combined = Mesh::combine(_childMeshInstances);
    if (!own) own = gameObject().addComponent<MeshFilter>();
    own->mesh = combined;

    // The saved values are local to the parent, so the parent has to be back before they are
    // applied.
    t.setParent(_parent.get(), false);
    t.setLocalPosition(_originalPosition);
    t.setLocalRotation(_originalRotation);
    for (Transform* c : t.children()) c->gameObject().setActive(false);

    auto* renderer = getComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().addComponent<MeshRenderer>();
    // With no material set, the renderer keeps what it has.
    if (material) renderer->setSharedMaterial(material);
}

void CombineMesh::reflect(TypeInfo<CombineMesh>& t) {
    t.field("material", &CombineMesh::material).method("CombineMeshInitiate", &CombineMesh::CombineMeshInitiate);
}

} // namespace game
