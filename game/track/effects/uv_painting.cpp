/*
 * Each update first casts a ray from the scene camera through the pointer and stores whether it
 * met a usable mesh collider, then merges the canvas whatever the ray found. The merge copies
 * canvasTexture into merged_ only when the canvas or its version has changed, then makes sure
 * baseMaterial shows that copy.
 */
#include "game/track/effects/uv_painting.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"

namespace game {

bool UVPainting::castPointerRay() const {
    if (!sceneCamera) return false;
    const int w = Device::screenWidth(), h = Device::screenHeight();
    // A screen without a size falls back to 16:9, which avoids a division by zero.
    const float aspect = w > 0 && h > 0 ? float(w) / float(h) : 16.0f / 9.0f;
    // Reference-layout pixels to normalised device coordinates (y up).
    const Vec2 ndc(pointerPosition.x / 1280.0f * 2.0f - 1.0f, 1.0f - pointerPosition.y / 720.0f * 2.0f);
    // Undoing projection and view turns the pointer's points on the near and far planes into world
    // positions. The default pointer (640, 360) maps to (0, 0), the centre of the view.
    const Mat4 inv = glm::inverse(sceneCamera->projectionMatrix(aspect) * sceneCamera->viewMatrix());
    Vec4 nearP = inv * Vec4(ndc, -1, 1), farP = inv * Vec4(ndc, 1, 1);
    if (nearP.w == 0 || farP.w == 0) return false;
    // Dividing by w completes the perspective unprojection; the zero check before it guards this
    // division.
    const Vec3 from = Vec3(nearP) / nearP.w, to = Vec3(farP) / farP.w;
    RaycastHit hit;
    if (!Physics::raycast(from, to - from, kReach, hit)) return false;
    const auto* mc = dynamic_cast<const MeshCollider*>(hit.collider);
    return mc && mc->mesh();
}

void UVPainting::SaveTexture() {
    if (!canvasTexture) return;
    const int w = canvasTexture->width(), h = canvasTexture->height();
    if (!merged_) {
        merged_ = Texture::create(w, h, TextureFormat::RGB24, "UVPainting merged");
        mergedVersion_ = 0;
    } else if (merged_->width() != w || merged_->height() != h) {
        merged_->resize(w, h, TextureFormat::RGB24);
        mergedVersion_ = 0;
    }
    // Creation can leave no texture; the material and the brush count then stay as they were.
    if (!merged_) return;
    // Unchanged since the last copy (and from the same canvas): the copy is already up to date.
    if (mergedFrom_ != canvasTexture.get() || mergedVersion_ != canvasTexture->version()) {
        merged_->readPixels(*canvasTexture);
        mergedVersion_ = canvasTexture->version();
        // This raw pointer is only compared with the current canvas, never dereferenced, so it
        // does not keep the canvas alive.
        mergedFrom_ = canvasTexture.get();
    }
    if (baseMaterial && baseMaterial->mainTexture() != merged_) baseMaterial->setMainTexture(merged_);
    brushCounter = 0;
}

void UVPainting::update() {
    overMesh_ = castPointerRay();
    SaveTexture();
}

void UVPainting::reflect(TypeInfo<UVPainting>& t) {
    t.field("sceneCamera", &UVPainting::sceneCamera)
        .field("baseMaterial", &UVPainting::baseMaterial)
        .field("canvasTexture", &UVPainting::canvasTexture)
        .field("brushCounter", &UVPainting::brushCounter)
        .field("pointerPosition", &UVPainting::pointerPosition)
        .property("pointerOverMesh", &UVPainting::pointerOverMesh)
        .method("SaveTexture", &UVPainting::SaveTexture);
}

} // namespace game
