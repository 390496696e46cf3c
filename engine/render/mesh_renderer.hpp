#pragma once
// MeshFilter holds the mesh of an object; MeshRenderer draws it with one material per submesh.
//
// Sharing rule: `sharedMaterials` are the materials as assigned, shared with every other renderer and
// asset that holds them; changing one changes them all (that is how one track material re-dresses a whole
// level). material() is for changing this renderer alone: its first call replaces slot 0 with a copy that
// belongs to this renderer ("<name> (Instance)"), later calls return that same copy. Assigning a material
// (setSharedMaterial or the list) puts the given one in, shared again; the next material() copies anew.
// Read through sharedMaterial() when no copy is wanted.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class Mesh;
class Material;

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;   // shared: editing it edits every filter that holds it

    static void reflect(TypeInfo<MeshFilter>& t);
};

class MeshRenderer : public Behaviour {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> m);   // slot 0

    // This renderer's own copy of slot 0 (made on the first call; a renderer without materials gets a
    // new default material).
    std::shared_ptr<Material> material();
    // Own copies of every slot.
    std::vector<std::shared_ptr<Material>> materials();
    bool ownsMaterial(int slot) const;

    static void reflect(TypeInfo<MeshRenderer>& t);
    void onEnable() override;
    void onDisable() override;

private:
    std::shared_ptr<Material> ownCopy(size_t slot);
    std::vector<std::shared_ptr<Material>> copies_;   // the copies this renderer made, by slot
};

} // namespace engine
