#pragma once
// Geometry of UI images, in the unit square of the drawn rectangle ((0,0) lower-left, (1,1) upper-right):
// the shown part of a filled image and the cells of a nine-sliced one. Pure arithmetic, shared by the
// UI pass and its tests.
#include <array>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/image.hpp"

namespace engine::gles {

// The visible region of a fill as triangles (three points each, unit square). Horizontal and vertical
// fills give one rectangle; radial fills a fan around their centre. Empty when nothing shows.
std::vector<Vec2> fillTriangles(FillMethod method, int origin, bool clockwise, float amount);

// Grid lines of a nine-slice, in rectangle units and texture fractions. `size` is the rectangle in
// canvas units, `border` the insets (left, bottom, right, top) in the same units, `uvMin`/`uvMax` the
// sprite's texture region and `uvBorder` the insets as texture fractions. When the rectangle is smaller
// than two opposite borders, both shrink in proportion so they meet instead of overlapping.
struct NineSlice {
    std::array<float, 4> x{}, y{};     // positions, 0..1 of the rectangle
    std::array<float, 4> u{}, v{};     // texture coordinates
};
NineSlice nineSlice(Vec2 size, Vec4 border, Vec2 uvMin, Vec2 uvMax, Vec4 uvBorder);

} // namespace engine::gles
