/*
 * Implements colour blending, angle wrapping and the conversions between Euler angles, directions
 * and quaternions on top of glm. quatFromEuler and eulerFromQuat rely on the same order, yaw *
 * pitch * roll, so a change to one must be matched in the other.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// t is not clamped, so values outside 0 to 1 extrapolate.
Color Color::lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat quatFromEuler(const Vec3& e) {
    const Quat qx = glm::angleAxis(e.x * kDeg2Rad, kRight);
    const Quat qy = glm::angleAxis(e.y * kDeg2Rad, kUp);
    const Quat qz = glm::angleAxis(e.z * kDeg2Rad, kForward);
    return qy * qx * qz;
}

// fmod keeps the sign of its input, hence the added turn: -90 becomes 270.
static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0.0f;   // keep 360 - epsilon from showing as 360
    return r;
}

Vec3 eulerFromQuat(const Quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: element (row r, column c) is m[c][r]. M = Ry * Rx * Rz.
    const float m12 = m[2][1];
    float x, y, z;
    // m12 is -sin(pitch). Near 1 or -1 the cosine of the pitch vanishes, and with it both
    // arguments of each atan2 below, so yaw and roll can't be told apart.
    if (std::fabs(m12) < 0.9999f) {
        x = std::asin(-std::clamp(m12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {   // looking straight up or down: roll folds into yaw
        x = m12 < 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat quatLookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // When up is parallel to forward the cross product vanishes, so another axis that is not close
    // to f takes its place.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.z) < 0.9f ? kForward : kRight, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float quatAngle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cap keeps rounding from
    // pushing acos out of its domain.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// 190 gives fmod(370, 360) = 10, then -170. For -180 the remainder is 0, which is raised to 360
// and returns 180.
float wrapAngle(float deg) {
    float r = std::fmod(deg + 180.0f, 360.0f);
    if (r <= 0) r += 360.0f;
    return r - 180.0f;
}

} // namespace engine
