#pragma once
// An image: a sprite (or plain colour) drawn in the rectangle, whole, nine-sliced or partly filled.
#include <memory>

#include "engine/core/asset.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

// A region of a texture with nine-slice borders. The texture is whatever the render module loads.
class Sprite final : public Asset {
public:
    static constexpr const char* kAssetType = "Sprite";
    const char* assetType() const override { return kAssetType; }

    std::shared_ptr<Asset> texture;
    UiRect rect;          // region of the texture in pixels
    Vec4 border{0.0f};    // nine-slice insets in pixels: left, bottom, right, top

    Vec2 size() const { return rect.size(); }
};

enum class ImageType { Simple, Sliced, Filled };

// Filled images show part of the rectangle. `fillOrigin` picks where the fill starts:
//   Horizontal: 0 left, 1 right.             Vertical: 0 bottom, 1 top.
//   Radial90 (centre in a corner): 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right.
//   Radial180 (centre mid-edge):   0 bottom, 1 left, 2 top, 3 right.
//   Radial360 (centre of the rect): the sweep starts toward 0 bottom, 1 right, 2 top, 3 left.
// Radial fills sweep clockwise unless `fillClockwise` is off.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;   // null draws the plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Keep the sprite's proportions inside the rectangle (simple and filled images).
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; NaN counts as 0.
    void setFillAmount(float f);

    // Where the picture is drawn, in the local frame: the rectangle, or with preserveAspect the largest
    // centred part of it with the sprite's proportions.
    UiRect drawRect() const;
    // Whether a point of the drawn area, given as fractions (0,0 lower-left to 1,1 upper-right), is shown.
    // Always true for simple and sliced images.
    bool fillShows(Vec2 uv) const;

    static void reflect(TypeInfo<Image>& t);

private:
    float fillAmount_ = 1.0f;
};

} // namespace engine
