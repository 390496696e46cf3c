#pragma once
// The paint-canvas merge (a content tool): every frame the canvas a brush camera paints into becomes
// the main texture of `baseMaterial`, as an opaque copy, and the brush count starts again.
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class Texture;
} // namespace engine

namespace game {

using namespace engine;

class UVPainting : public Behaviour {
public:
    static constexpr float kReach = 200.0f;

    Ref<Camera> sceneCamera;
    std::shared_ptr<Material> baseMaterial;
    std::shared_ptr<RenderTexture> canvasTexture;
    int brushCounter = 0;
    // Where the pointer is, in reference-layout pixels (1280 × 720, origin top left).
    Vec2 pointerPosition{640, 360};

    // Whether the last frame's pointer ray met a mesh collider with a mesh.
    bool pointerOverMesh() const { return overMesh_; }
    // The opaque copy handed to baseMaterial (one texture, reused while the canvas keeps its size).
    const std::shared_ptr<Texture>& merged() const { return merged_; }

    void SaveTexture();   // the merge step alone
    void update() override;
    static void reflect(TypeInfo<UVPainting>& t);

private:
    bool castPointerRay() const;
    bool overMesh_ = false;
    std::shared_ptr<Texture> merged_;
    uint64_t mergedVersion_ = 0;
    const RenderTexture* mergedFrom_ = nullptr;
};

} // namespace game
