#pragma once
// A world tile's picture: a camera looking at a stretch of one of the world's levels (under its own
// sky) draws once into a texture, which the tile's image then shows. The camera is switched off as
// soon as the picture is taken, so the screen pays for four extra views in its first frame only.
// Without a renderer (the headless game) the image keeps its plain colour.
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class Camera;
class Image;
class RenderTexture;
} // namespace engine

namespace game {

using namespace engine;

class WorldPreview : public Behaviour {
public:
    Ref<Camera> PreviewCamera;
    Ref<Image> Picture;
    int Width = 320, Height = 300;   // pixels of the picture

    void start() override;
    void lateUpdate() override;

    bool taken() const { return taken_; }

    static void reflect(TypeInfo<WorldPreview>& t);

private:
    std::shared_ptr<RenderTexture> target_;
    uint64_t blankVersion_ = 0;
    int framesWaited_ = 0;
    bool taken_ = false;
};

} // namespace game
