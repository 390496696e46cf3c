#pragma once
// The child-mesh combiner (a content tool): the meshes of an object's children become one mesh on
// the object, drawn with one material, and the children are hidden.
#include <memory>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/render/mesh.hpp"

namespace engine {
class Material;
class MeshFilter;
} // namespace engine

namespace game {

using namespace engine;

class CombineMesh : public Behaviour {
public:
    std::shared_ptr<Material> material;

    void CombineMeshInitiate();
    static void reflect(TypeInfo<CombineMesh>& t);

private:
    Vec3 _originalPosition{0};
    Quat _originalRotation{1, 0, 0, 0};
    std::vector<Ref<MeshFilter>> _childMeshFilters;
    std::vector<CombineInstance> _childMeshInstances;
    Ref<Transform> _parent;
};

} // namespace game
