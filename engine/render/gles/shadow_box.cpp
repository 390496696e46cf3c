#include "engine/render/gles/shadow_box.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace engine::gles {

bool ShadowBox::touches(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

ShadowBox fitShadowBox(const Vec3& focus, const Vec3& lightDir, float radius, int size, float towardsSun) {
    ShadowBox b;
    radius = std::max(radius, 1.0f);
    size = std::max(size, 1);
    towardsSun = std::max(towardsSun, 0.0f);
    const float len = glm::length(lightDir);
    const Vec3 f = len > 1e-6f && std::isfinite(len) ? lightDir / len : Vec3(0, -1, 0);
    // A fixed frame for the light (it depends on the light alone, never on the camera), so the texel
    // grid stays put in the world while the box slides over it.
    const Vec3 helper = std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    const Vec3 right = glm::normalize(glm::cross(helper, f));
    const Vec3 up = glm::cross(f, right);
    b.texel = 2.0f * radius / float(size);
    // The focus across the light, snapped to the texel grid; along the light it needs no snapping.
    const float cx = std::round(glm::dot(focus, right) / b.texel) * b.texel;
    const float cy = std::round(glm::dot(focus, up) / b.texel) * b.texel;
    const float cz = glm::dot(focus, f);
    const float zNear = cz - towardsSun, zFar = cz + radius;
    b.depthRange = zFar - zNear;
    // Rows: x = (p·right − cx) / radius, y = (p·up − cy) / radius, z from −1 at zNear to 1 at zFar.
    const float sz = 2.0f / b.depthRange;
    Mat4 m(0.0f);
    m[0][0] = right.x / radius, m[1][0] = right.y / radius, m[2][0] = right.z / radius, m[3][0] = -cx / radius;
    m[0][1] = up.x / radius, m[1][1] = up.y / radius, m[2][1] = up.z / radius, m[3][1] = -cy / radius;
    m[0][2] = f.x * sz, m[1][2] = f.y * sz, m[2][2] = f.z * sz, m[3][2] = -zNear * sz - 1.0f;
    m[3][3] = 1.0f;
    b.viewProj = m;
    // An orthographic box: each plane is one row of the matrix plus or minus the last.
    const Mat4 t = glm::transpose(m);
    b.planes[0] = t[3] + t[0];
    b.planes[1] = t[3] - t[0];
    b.planes[2] = t[3] + t[1];
    b.planes[3] = t[3] - t[1];
    b.planes[4] = t[3] + t[2];
    b.planes[5] = t[3] - t[2];
    for (Vec4& p : b.planes) p /= glm::length(Vec3(p));
    return b;
}

Vec3 shadowFocus(const Vec3& eye, const Vec3& forward, float radius) {
    const float len = glm::length(forward);
    const Vec3 f = len > 1e-6f && std::isfinite(len) ? forward / len : Vec3(0, 0, 1);
    // Far enough ahead that the box reaches a little behind the camera and most of its square lies
    // in view; a camera looking down brings the point nearer the ground it looks at.
    return eye + f * (radius * 0.7f);
}

} // namespace engine::gles
