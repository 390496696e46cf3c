/*
 * Turns a camera's fields and transform into view and projection matrices, and keeps enabled
 * cameras listed in the RenderWorld. Enabling adds the camera to that list and disabling removes
 * it; main() and allCameras() read only from there. Matrices are computed afresh on each call, and
 * unusable values are replaced in the result while the fields keep what was set.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

Camera* Camera::main() {
    RenderWorld* w = RenderWorld::find();
    if (!w || w->cameras().empty()) return nullptr;
    for (Camera* c : w->cameras())
        if (c->compareTag("MainCamera")) return c;
    return w->cameras().front();
}

std::vector<Camera*> Camera::allCameras() {
    RenderWorld* w = RenderWorld::find();
    if (!w) return {};
    std::vector<Camera*> out = w->cameras();
    // Sorts a copy, because main() takes the front of the world's own list when no camera has the
    // tag.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    // Left-handed: +X right, +Y up, +Z ahead, as the world is.
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // The negated test also catches NaN, which fails every comparison.
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
    const float nearPlane = std::isfinite(nearClipPlane) && nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    // Far is kept past near, since the projection divides by their difference: near 10 with far 5
    // gives 10 * 1.001 + 0.001 = 10.011.
    const float farPlane = std::isfinite(farClipPlane) && farClipPlane > nearPlane * 1.001f ? farClipPlane
                                                                                            : nearPlane * 1.001f + 1e-3f;
    if (orthographic) {
        const float h = std::isfinite(orthographicSize) && orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    // std::clamp would let a NaN through, so finiteness is tested first; a finite 200 becomes 179.
    const float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
    return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect, nearPlane, farPlane);
}

void Camera::onEnable() { RenderWorld::current().add(this); }

void Camera::onDisable() {
    // Null is accepted so that a camera can still be disabled when there is no world.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void Camera::reflect(TypeInfo<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("rect", &Camera::rect)
        .field("targetTexture", &Camera::targetTexture)
        .field("skybox", &Camera::skybox)
        .staticProperty("main", &Camera::main);
}

} // namespace engine
