/*
 * Lets a renderer draw with shared materials yet change its own, by keeping copies_ as a
 * slot-by-slot record of the clones made here. A slot counts as owned while both lists hold the
 * same pointer, so assigning another material ends ownership with no further bookkeeping. Enabling
 * and disabling enter the renderer in the RenderWorld and take it out.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

void MeshFilter::reflect(TypeInfo<MeshFilter>& t) { t.field("mesh", &MeshFilter::mesh); }

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials[0] = std::move(m);
}

bool MeshRenderer::ownsMaterial(int slot) const {
    // Either list may be the shorter one: copies_ grows only in ownCopy, while the public
    // sharedMaterials can change size at will.
    if (slot < 0 || size_t(slot) >= sharedMaterials.size() || size_t(slot) >= copies_.size()) return false;
    return copies_[size_t(slot)] && copies_[size_t(slot)] == sharedMaterials[size_t(slot)];
}

std::shared_ptr<Material> MeshRenderer::ownCopy(size_t slot) {
    if (copies_.size() < sharedMaterials.size()) copies_.resize(sharedMaterials.size());
    if (ownsMaterial(int(slot))) return copies_[slot];
    // A reference into the list itself, so everything needed from it is read before the slot is
    // overwritten below.
    const std::shared_ptr<Material>& src = sharedMaterials[slot];
    auto copy = src ? src->clone() : std::make_shared<Material>();
    copy->name = (src ? src->name : std::string("Default")) + " (Instance)";
    copy->path.clear();   // not the file it came from any more
    copies_[slot] = copy;
    sharedMaterials[slot] = copy;
    return copy;
}

std::shared_ptr<Material> MeshRenderer::material() {
    // A null slot is enough, as ownCopy fills it with a new Material.
    if (sharedMaterials.empty()) sharedMaterials.push_back(nullptr);
    return ownCopy(0);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
    std::vector<std::shared_ptr<Material>> out;
    for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(ownCopy(i));
    return out;
}

void MeshRenderer::onEnable() { RenderWorld::current().add(this); }

void MeshRenderer::onDisable() {
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void MeshRenderer::reflect(TypeInfo<MeshRenderer>& t) {
    t.field("sharedMaterials", &MeshRenderer::sharedMaterials)
        .property("sharedMaterial", &MeshRenderer::sharedMaterial, &MeshRenderer::setSharedMaterial);
}

} // namespace engine
