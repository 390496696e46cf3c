// The remote sky: a picture served over HTTP becomes the sky's panorama; every kind of failure leaves the
// sky as it was. And the cloud layer that follows the player.
#include "services_fixture.hpp"

#include <stb_image_write.h>

#include "engine/render/render_settings.hpp"
#include "engine/services/http_client.hpp"
#include "game/services/scs.hpp"
#include "game/services/sky_box_from_url.hpp"
#include "tests/engine/services/test_http_server.hpp"

using namespace engine;
using game::SkyBoxFromURL;

namespace {

// A 6×1-cell strip, 12 × 2 pixels: the top row red, the bottom row blue.
std::string stripPng() {
    // Two pixels per cell across and down, the smallest strip here that still has distinct rows.
    const int w = 12, h = 2;
    std::vector<uint8_t> px(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four bytes per pixel, rows from the top: pixel (5, 1) starts at byte (12 + 5) * 4 =
            // 68.
            uint8_t* p = &px[size_t((y * w + x) * 4)];
            p[0] = y == 0 ? 255 : 0;
            p[1] = 0;
            p[2] = y == 0 ? 0 : 255;
            p[3] = 255;
        }
    std::string out;
    // The callback appends, so the result is right however many pieces the writer delivers. The
    // last argument is the length of a row in bytes, 12 * 4 = 48.
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
                           &out, w, h, 4, px.data(), w * 4);
    return out;
}

// A BMP header that claims a picture far over the size limit (no pixels follow).
std::string hugeBmpHeader() {
    // 54 bytes are the 14-byte file header and the 40-byte picture header, with nothing after
    // them. Fields not set below stay zero.
    std::string b(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        // Lowest byte first, as BMP wants it: 20000 is 0x4E20 and is stored as 20 4E 00 00.
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    // 20000 by 20000 pixels at 3 bytes each would take 1.2 GB, so the claim has to be turned down
    // from the header.
    put32(18, 20000);   // width
    put32(22, 20000);   // height
    b[26] = 1;          // planes
    b[28] = 24;         // bits per pixel
    return b;
}

class SkyTest : public gsvctest::GameServicesTest {
protected:
    // The sky starts as a gradient without a "_Tex" picture, so both the shader name and the
    // texture reveal a change.
    void SetUp() override {
        GameServicesTest::SetUp();
        sky = std::make_shared<Material>("Sky/Gradient", "Sky");
        sky->setColor("_TopColor", Color(0.1f, 0.2f, 0.9f));
        RenderSettings::setSkybox(sky);
    }
    // The skybox is global state. It is cleared before the engine goes down, so that no later test
    // inherits this material.
    void TearDown() override {
        RenderSettings::setSkybox(nullptr);
        GameServicesTest::TearDown();
    }

    SkyBoxFromURL* makeSky(const std::string& url) {
        GameObject* go = GameObject::create("Sky");
        // On an active object the component would awake inside addComponent, before _url is filled
        // in.
        go->setActive(false);
        auto* s = go->addComponent<SkyBoxFromURL>();
        s->_url = url;   // as the scene sets it, before the object awakes
        go->setActive(true);
        return s;
    }

    std::shared_ptr<Material> sky;
    svctest::TestHttpServer server;
};

TEST_F(SkyTest, APictureFromTheWebBecomesTheSkyPanorama) {
    server.route("/sky.png", {.body = stripPng()});
    makeSky(server.url("/sky.png"));
    ASSERT_TRUE(stepUntil([&] { return sky->getTexture("_Tex") != nullptr; }));
    // The existing material is changed in place: its shader is switched and it receives the
    // picture.
    EXPECT_EQ(sky->shader(), "Sky/Cube");
    auto tex = sky->getTexture("_Tex");
    EXPECT_EQ(tex->width(), 12);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(tex->getPixel(0, 0), Color(0, 0, 1, 1)) << "row 0 is the picture's bottom row";
    EXPECT_EQ(tex->getPixel(5, 1), Color(1, 0, 0, 1));
    // One request is enough; the component must not ask again on later frames.
    EXPECT_EQ(server.hits("/sky.png"), 1);
}

TEST_F(SkyTest, TheSceneMayNameItsOwnSkyMaterial) {
    auto own = std::make_shared<Material>("Sky/Cube", "Night");
    server.route("/sky.png", {.body = stripPng()});
    GameObject* go = GameObject::create("Sky");
    go->setActive(false);
    auto* s = go->addComponent<SkyBoxFromURL>();
    s->_url = server.url("/sky.png");
    s->_SkyBoxMaterial = own;
    go->setActive(true);
    ASSERT_TRUE(stepUntil([&] { return own->getTexture("_Tex") != nullptr; }));
    // With a material of its own the component leaves the current skybox alone.
    EXPECT_EQ(sky->shader(), "Sky/Gradient");
}

struct FailCase {
    const char* name;
    int status;
    std::string body;
    bool unreachable;
};

class SkyFailureTest : public SkyTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SkyFailureTest, LeavesTheSkyAsItWas) {
    const FailCase& c = GetParam();
    std::string url;
    if (c.unreachable) {
        // A local port with nobody listening makes the connection itself fail, so no HTTP status
        // arrives. That is why this case carries status 0.
        url = "http://127.0.0.1:" + std::to_string(svctest::closedPort()) + "/sky.png";
    } else {
        server.route("/sky.png", {.status = c.status, .body = c.body});
        url = server.url("/sky.png");
    }
    // Taken before the component exists, so any write to the material counts, even one to a
    // property not checked below.
    const uint64_t version = sky->version();
    makeSky(url);
    // The warning marks the point where the failure has been handled. Checking sooner would pass
    // simply because nothing had happened yet.
    ASSERT_TRUE(stepUntil([] { return svctest::logHas("W: SkyBoxFromURL: "); }));
    frames(3);
    EXPECT_EQ(sky->version(), version);
    EXPECT_EQ(sky->shader(), "Sky/Gradient");
    EXPECT_EQ(sky->getTexture("_Tex"), nullptr);
    EXPECT_EQ(RenderSettings::skybox(), sky);
}

// The cases fail at different stages: status, format, pixel data, size limit and connection. A
// PNG's signature and first chunk take 33 bytes, so the 40 kept here still give the picture's size
// but none of its pixels.
INSTANTIATE_TEST_SUITE_P(Sky, SkyFailureTest,
                         ::testing::Values(FailCase{"NotFound", 404, "missing", false},
                                           FailCase{"NotAPicture", 200, "<html>sky</html>", false},
                                           FailCase{"TruncatedPicture", 200, stripPng().substr(0, 40), false},
                                           FailCase{"TooLarge", 200, hugeBmpHeader(), false},
                                           FailCase{"Unreachable", 0, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkyTest, TheAddressIsASettingAndNoAddressAsksNothing) {
    makeSky("");
    // Checked before any frame runs: an empty address must not even queue a request.
    EXPECT_EQ(HttpClient::shared().pending(), 0u);
    frames(5);
    EXPECT_EQ(sky->getTexture("_Tex"), nullptr);

    server.route("/configured.png", {.body = stripPng()});
    setSetting(SkyBoxFromURL::kUrlSetting, Value(server.url("/configured.png")));
    // make() leaves _url empty, so the address has to come from the setting, which is therefore
    // set first.
    make<SkyBoxFromURL>("ConfiguredSky");
    ASSERT_TRUE(stepUntil([&] { return sky->getTexture("_Tex") != nullptr; }));
    EXPECT_EQ(server.hits("/configured.png"), 1);
}

TEST_F(SkyTest, TheCloudLayerFollowsThePlayerAndTurnsInGameTime) {
    GameObject* player = GameObject::create("Player");
    player->transform().setPosition({5, 2, 3});
    auto* clouds = make<game::SCS>("Clouds");
    clouds->Player = &player->transform();
    clouds->CloudsSpeed = 30;
    frames(60);
    const Vec3 p = clouds->transform().position();
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
    // 60 frames are one second, so 30 degrees per second gives 30. The tolerance of 0.6 allows for
    // one frame more or less, which is 0.5 degrees.
    EXPECT_NEAR(clouds->transform().eulerAngles().y, 30, 0.6f);

    Time::setTimeScale(0);
    // Frames still run but game time stands still, so the angle must not move.
    frames(60);
    EXPECT_NEAR(clouds->transform().eulerAngles().y, 30, 0.6f);
    // The time scale is set through a static call, so the test puts it back itself.
    Time::setTimeScale(1);
}

} // namespace
