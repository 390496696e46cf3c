/*
 * Downloads one picture, decodes it into a texture and puts that on a sky material. A routine
 * started in awake sends the request, waits until the callback has filled a shared result, then
 * hands the body to the decoder and the texture to the step that dresses the material. A failure
 * on the way logs a warning and ends the work before the material is changed. The request id is
 * held only while the answer is awaited, so that destruction can cancel it.
 */
#include "game/services/sky_box_from_url.hpp"

#include <stb_image.h>

#include <cstring>

#include "engine/platform/settings.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/services/http_client.hpp"
#include "engine/services/service_config.hpp"

namespace game {

namespace {
constexpr const char* kCubeShader = "Sky/Cube";
constexpr const char* kSkyTexture = "_Tex";
} // namespace

// The setting is read at construction, so an address assigned later through the reflected _url
// field takes its place.
SkyBoxFromURL::SkyBoxFromURL() : _url(Settings::current().getString(kUrlSetting)) {}

void SkyBoxFromURL::awake() { startRoutine(Download(), "Download"); }

void SkyBoxFromURL::onDestroy() {
    // An id of 0 means no answer is awaited. The shared client is used only while an engine still
    // exists.
    if (request_ && Engine::tryCurrent()) HttpClient::shared().cancel(request_);
    request_ = 0;
}

std::shared_ptr<Texture> SkyBoxFromURL::decodeImage(std::string_view bytes, std::string& err) {
    // The decoder takes its length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
        err = bytes.empty() ? "no data" : "too many bytes";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = int(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Size first, so a hostile header cannot make us allocate a giant picture.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        err = std::string("not a picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
        return nullptr;
    }
    // The area is multiplied in 64 bits so that it cannot overflow an int. A picture of 8192x2048
    // has 16777216 pixels, exactly kMaxPixels, and passes the area test.
    if (w < 1 || h < 1 || w > Texture::kMaxSize || h > Texture::kMaxSize || int64_t(w) * int64_t(h) > kMaxPixels) {
        err = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large";
        return nullptr;
    }
    // The final 4 asks for four channels whatever the file holds; the row size of w * 4 bytes
    // below depends on it.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) {
        err = std::string("cannot decode the picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "damaged");
        return nullptr;
    }
    // The decoder gives the top row first; textures keep the bottom row first.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> rgba(row * size_t(h));
    // With h = 3, decoded row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(h - 1 - y) * row], pixels + size_t(y) * row, row);
    stbi_image_free(pixels);
    auto texture = Texture::create(w, h);
    if (!texture || !texture->setPixels(std::move(rgba))) {
        err = "cannot make a texture of the picture";
        return nullptr;
    }
    return texture;
}

Routine SkyBoxFromURL::Download() {
    if (_url.empty()) co_return;   // no sky address configured: the scene's sky stays
    struct Outcome {
        bool done = false;
        HttpResult result;
    };
    // The callback shares ownership of the result, so an answer arriving after the routine has
    // gone still writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    HttpRequest req;
    req.url = _url;
    request_ = HttpClient::shared().get(req, [outcome](const HttpResult& r) {
        outcome->result = r;
        outcome->done = true;
    });
    // A named awaiter: a temporary holding a capture in a co_await is mishandled by this compiler.
    WaitUntil answered([o = outcome.get()] { return o->done; });
    co_await answered;
    request_ = 0;
    // The warnings and the texture's name use this form of the address instead of _url itself.
    const std::string where = redactUrl(_url);
    if (!outcome->result.ok()) {
        engine::Log::warning("SkyBoxFromURL: " + where + ": " + outcome->result.errorText);
        co_return;
    }
    std::string err;
    auto texture = decodeImage(outcome->result.body, err);
    if (!texture) {
        engine::Log::warning("SkyBoxFromURL: " + where + ": " + err);
        co_return;
    }
    texture->name = "Sky from " + where;
    apply(std::move(texture));
}

void SkyBoxFromURL::apply(std::shared_ptr<Texture> texture) {
    std::shared_ptr<Material> sky = _SkyBoxMaterial ? _SkyBoxMaterial : RenderSettings::skybox();
    if (!sky) {
        engine::Log::warning("SkyBoxFromURL: the scene has no sky material to dress");
        return;
    }
    // A gradient sky has no picture slot: the sky takes the panorama shader, keeping its tint and turn.
    if (sky->shader() != kCubeShader) sky->setShader(kCubeShader);
    sky->setTexture(kSkyTexture, std::move(texture));
}

void SkyBoxFromURL::reflect(TypeInfo<SkyBoxFromURL>& t) {
    t.field("_url", &SkyBoxFromURL::_url).field("_SkyBoxMaterial", &SkyBoxFromURL::_SkyBoxMaterial);
}

} // namespace game
