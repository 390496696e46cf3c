/*
 * Takes one picture of a world through a camera and puts it on a UI image. start creates the
 * target and switches the camera on; lateUpdate then watches the target's version until a drawing
 * shows up or the wait runs out. Both ends switch the camera off, and afterwards lateUpdate
 * returns at once.
 */
#include "game/menus/env_selection/world_preview.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/image.hpp"

namespace game {

namespace {
// A renderer draws the target in the frame the camera is set up; past this many frames there is none.
constexpr int kGiveUpFrames = 5;
} // namespace

void WorldPreview::start() {
    Camera* cam = PreviewCamera.get();
    if (!cam || !Picture) return;
    target_ = RenderTexture::create(Width, Height, "WorldPreview " + gameObject().name());
    if (!target_) {
        Log::warning("WorldPreview: cannot make a " + std::to_string(Width) + "x" + std::to_string(Height) + " picture");
        cam->setEnabled(false);
        return;
    }
    // Noted before the camera draws, so a different version later means the target has received a
    // picture.
    blankVersion_ = target_->version();
    cam->targetTexture = target_;
    cam->setEnabled(true);
}

void WorldPreview::lateUpdate() {
    if (taken_ || !target_) return;
    Camera* cam = PreviewCamera.get();
    if (target_->version() != blankVersion_) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = target_->colorTexture();
        sprite->rect = UiRect{Vec2(0), Vec2(float(Width), float(Height))};
        if (Image* img = Picture.get()) {
            img->sprite = sprite;
            img->color = Color::white();
        }
        taken_ = true;
        // The one picture is enough; leaving the camera on would redraw the view every frame.
        if (cam) cam->setEnabled(false);
    } else if (++framesWaited_ > kGiveUpFrames) {
        if (cam) cam->setEnabled(false);
        // Five unchanged checks are tolerated and the sixth gives up. Dropping the target also
        // ends the polling, through the early return above.
        target_.reset();
    }
}

void WorldPreview::reflect(TypeInfo<WorldPreview>& t) {
    t.field("PreviewCamera", &WorldPreview::PreviewCamera)
        .field("Picture", &WorldPreview::Picture)
        .field("Width", &WorldPreview::Width)
        .field("Height", &WorldPreview::Height);
}

} // namespace game
