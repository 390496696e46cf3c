#pragma once
// Dresses the sky with an image from the web when its scene opens: the image at `_url` (setting sky.url
// unless the scene gives one) is downloaded once through the engine's HTTP service and becomes the
// panorama of the sky material (a 6:1 strip of cube faces or an equirectangular picture). There is no
// retry and no message to the player: a failed download or an unreadable image leaves the sky as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

namespace game {

using namespace engine;

class SkyBoxFromURL : public Behaviour {
public:
    static constexpr const char* kUrlSetting = "sky.url";
    // Largest picture accepted, in pixels (a phone keeps the sky in memory twice while uploading it).
    static constexpr int64_t kMaxPixels = 4096ll * 4096ll;

    std::string _url;                            // the image address
    std::shared_ptr<Material> _SkyBoxMaterial;   // the sky to dress; the scene's sky when not set

    SkyBoxFromURL();

    void awake() override;
    void onDestroy() override;

    // A PNG, JPEG, BMP, TGA or GIF picture as an RGBA texture (row 0 at the bottom); null with the
    // reason in `err` when the bytes are no picture or the picture is too large.
    static std::shared_ptr<Texture> decodeImage(std::string_view bytes, std::string& err);

    static void reflect(TypeInfo<SkyBoxFromURL>& t);

private:
    Routine Download();
    void apply(std::shared_ptr<Texture> texture);

    uint64_t request_ = 0;
};

} // namespace game
