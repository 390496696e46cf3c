#pragma once
// Shapes made by name, for content that says {"asset": "Meshes/<name>"}: the unit shapes the object's
// scale sizes (box, wedge, cylinder, sphere, plane) and the modelled ones, whose numbers are part of the
// name so that each size is made once and shared:
//   rbox/W,H,L,R[,T]     a W × H × L box with edges rounded by R, its top narrowed to T of its width
//                        and length (a cabin); sized in metres, drawn at scale 1
//   tyre/R,W             a tyre of radius R and width W on the Y axis, rounded shoulders, treaded face
//   rim/R,W              a dished wheel rim with a hub
//   trunk                a tapering trunk, 1 high, 0.5 across at its foot, flared roots
//   canopy               a broad layered crown of leaves, about 1 across and 0.6 high
//   pine                 three tiers of a conifer, 1 across at the bottom, 1 high
//   rock/N               a lumpy rock of about 1 across, the same for the same N
// Triangles wind counter-clockwise seen from outside, as every mesh maker's do.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Mesh;

namespace shapes {

// Null with the reason in `err` for a name that is none of the above or whose numbers are missing,
// not finite or out of range (sizes above 0 and at most 1000 m, R at most half the smallest side).
std::shared_ptr<Mesh> byName(std::string_view name, std::string& err);
// The names (without numbers) byName knows, for messages.
const char* knownNames();

std::shared_ptr<Mesh> roundedBox(const Vec3& size, float radius, float taper = 1.0f, int segments = 3);
// A surface of revolution about +Y through `profile` (radius, height) points in order; an angle
// sharper than 40° between two neighbouring segments is a crease.
std::shared_ptr<Mesh> lathe(const std::vector<Vec2>& profile, int segments);
std::shared_ptr<Mesh> rock(uint32_t seed);

} // namespace shapes
} // namespace engine
