// The asset paths content names: every named one resolves, parameterised ones parse, and bad paths
// say why.
#include "content_fixture.hpp"
#include "engine/io/assets.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/image.hpp"
#include "game/content/content_assets.hpp"

using namespace engine;

namespace {

using ContentAssets = gamecontenttest::ContentTest;

// Both path lists come from the content code itself, so a path added there is checked here without
// touching the test. The message string is shared by the calls and only printed when one of them
// fails.
TEST_F(ContentAssets, NamedAndParameterisedPathsResolve) {
    std::string err;
    for (const auto& p : game::namedMaterialPaths()) EXPECT_TRUE(Assets::resolve(p, Material::kAssetType, err)) << p << ": " << err;
    for (const auto& p : game::namedTexturePaths()) EXPECT_TRUE(Assets::resolve(p, Texture::kAssetType, err)) << p << ": " << err;
    for (const char* shape : {"box", "wedge", "cylinder", "sphere", "plane"}) {
        auto m = std::dynamic_pointer_cast<Mesh>(Assets::resolve(std::string("Meshes/") + shape, Mesh::kAssetType, err));
        ASSERT_TRUE(m) << shape << ": " << err;
        EXPECT_GT(m->triangleCount(), 0);
        EXPECT_LE(m->bounds().size().x, 1.001f) << "unit shapes: the object's scale sizes them";
    }
    auto c = std::dynamic_pointer_cast<Material>(Assets::resolve("Colors/ff8000", Material::kAssetType, err));
    ASSERT_TRUE(c);
    // Hex 80 is 128, so the middle pair of ff8000 must arrive as 128/255, about 0.502, with no
    // colour space conversion. Swapped channels would give 1 or 0 here.
    EXPECT_NEAR(c->color().g, 128.0f / 255.0f, 1e-3f);
    auto glow = std::dynamic_pointer_cast<Material>(Assets::resolve("Glow/00ff00", Material::kAssetType, err));
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->isKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(Assets::resolve("Sprites/Avatar2", Sprite::kAssetType, err)) << err;
}

TEST_F(ContentAssets, SharedByPathAndPaintsKeptApart) {
    std::string err;
    // This compares pointers, not contents: resolving the same path twice has to hand back the
    // very same material object.
    EXPECT_EQ(Assets::resolve("Materials/Track", Material::kAssetType, err), Assets::resolve("Materials/Track", Material::kAssetType, err))
        << "one track material re-dresses every level";
    auto a = Assets::resolve("Paints/vehicle1/ff0000", Material::kAssetType, err);
    auto b = Assets::resolve("Paints/vehicle2/ff0000", Material::kAssetType, err);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "repainting one vehicle leaves another of the same colour alone";
    auto track = std::dynamic_pointer_cast<Material>(Assets::resolve("Materials/Track", Material::kAssetType, err));
    // The detail slot must hold the same texture object as the main slot, so replacing only one of
    // them breaks this rule.
    EXPECT_EQ(track->mainTexture(), track->getTexture("_DetailAlbedoMap"));
}

TEST_F(ContentAssets, BadPathsSayWhy) {
    std::string err;
    EXPECT_FALSE(Assets::resolve("Meshes/torus", Mesh::kAssetType, err));
    EXPECT_NE(err.find("no shape \"torus\""), std::string::npos) << err;
    // Six characters is the right length, so it is the z, not a hex digit, that has to be caught.
    // The message must name the expected form.
    EXPECT_FALSE(Assets::resolve("Colors/12345z", Material::kAssetType, err));
    EXPECT_NE(err.find("RRGGBB"), std::string::npos) << err;
    EXPECT_FALSE(Assets::resolve("Materials/Nope", Material::kAssetType, err));
    EXPECT_NE(err.find("Materials/Nope"), std::string::npos) << err;
}

} // namespace
