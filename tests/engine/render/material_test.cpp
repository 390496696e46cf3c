// Material properties, kinds, keywords, shader defaults and copying.
#include "engine/render/material.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/texture.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::logged;

namespace {

// The shader name alone decides which properties a new material starts with: "Lit" brings _Color
// but not _Tex, and "Sky/Cube" the reverse.
TEST(Material, AShaderGivesItsPropertiesWithDefaults) {
    Material lit;
    EXPECT_EQ(lit.shader(), "Lit");
    EXPECT_TRUE(lit.hasProperty("_Color"));
    EXPECT_TRUE(lit.hasProperty("_MainTex"));
    EXPECT_TRUE(lit.hasProperty("_EmissionColor"));
    EXPECT_TRUE(lit.hasProperty("_DetailAlbedoMap"));
    EXPECT_FALSE(lit.hasProperty("_Tex"));
    EXPECT_EQ(lit.color(), Color::white());
    EXPECT_EQ(lit.getColor("_EmissionColor"), Color::black());
    EXPECT_EQ(lit.mainTexture(), nullptr);
    EXPECT_EQ(lit.mainTextureScale(), Vec2(1, 1));

    Material sky("Sky/Cube");
    EXPECT_TRUE(sky.hasProperty("_Tex"));
    EXPECT_TRUE(sky.hasProperty("_Rotation"));
    EXPECT_FALSE(sky.hasProperty("_Color"));
    EXPECT_TRUE(Material::isBuiltInShader("Sky/Gradient"));
    EXPECT_FALSE(Material::isBuiltInShader("Galaxy"));

    // A shader the engine does not know is kept by name (the backend decides) with no properties.
    Material custom("Galaxy");
    EXPECT_EQ(custom.shader(), "Galaxy");
    EXPECT_TRUE(custom.properties().empty());
    // A property the material lacks yields the caller's fallback, which is how a reader copes with
    // a shader that has no known properties.
    EXPECT_EQ(custom.getColor("_Color", Color(0.1f, 0.2f, 0.3f)), Color(0.1f, 0.2f, 0.3f));
}

TEST(Material, ValuesOfEachKindAreKeptAndANameKeepsItsKind) {
    Material m("Lit", "body");
    auto tex = Texture::create(2, 2);
    m.setColor("_Color", Color(1, 0, 0));
    m.setFloat("_Glossiness", 0.9f);
    m.setVector("_Wind", Vec4(1, 2, 3, 4));
    m.setTexture("_MainTex", tex);
    // Scale and offset are stored per texture property, so mainTextureScale() below reads back
    // what was set here under "_MainTex".
    m.setTextureScale("_MainTex", Vec2(4, 2));
    m.setTextureOffset("_MainTex", Vec2(0.5f, 0));
    EXPECT_EQ(m.color(), Color(1, 0, 0));
    EXPECT_EQ(m.getFloat("_Glossiness"), 0.9f);
    EXPECT_EQ(m.getVector("_Wind"), Vec4(1, 2, 3, 4));
    EXPECT_TRUE(m.hasProperty("_Wind"));
    EXPECT_EQ(m.mainTexture(), tex);
    EXPECT_EQ(m.mainTextureScale(), Vec2(4, 2));
    EXPECT_EQ(m.getTextureOffset("_MainTex"), Vec2(0.5f, 0));

    // Pairs a write that must be refused with the warning it must log. The lambdas capture m by
    // reference, so all four act on the same material and one set of checks after the loop covers
    // them all.
    struct Case {
        std::function<void()> write;
        const char* warning;
    } refused[] = {
        {[&] { m.setFloat("_Color", 1); }, "setFloat(\"_Color\") refused: it is a colour, not a float"},
        {[&] { m.setColor("_MainTex", Color::black()); }, "setColor(\"_MainTex\") refused: it is a texture, not a colour"},
        {[&] { m.setTextureScale("_Glossiness", Vec2(2)); }, "setTextureScale(\"_Glossiness\") refused: it is a float"},
        {[&] { m.setColor("", Color::black()); }, "setColor without a property name"},
    };
    // Taken after the valid writes above. If it is unchanged after the loop, a refused write does
    // not count as a change, so code that watches the version has nothing to update.
    const uint64_t version = m.version();
    for (const Case& c : refused) {
        // Cleared before each write, so a line logged by an earlier case cannot satisfy this one.
        Log::clearRecent();
        c.write();
        EXPECT_TRUE(logged("W: ", std::string("Material \"body\": ") + c.warning)) << c.warning;
    }
    EXPECT_EQ(m.version(), version);
    EXPECT_EQ(m.color(), Color(1, 0, 0));
    EXPECT_EQ(m.getFloat("_Glossiness"), 0.9f);
    EXPECT_EQ(m.getFloat("_Color", -1), -1);   // read as another kind: the fallback
    m.setColor(Color::white());
    // Only growth is required; the test does not fix how far one write advances the version.
    EXPECT_GT(m.version(), version);
}

TEST(Material, KeywordsSwitchOnceAndStaySorted) {
    Material m;
    EXPECT_FALSE(m.isKeywordEnabled("_EMISSION"));
    m.enableKeyword("_EMISSION");
    m.enableKeyword("_EMISSION");
    m.enableKeyword("_DETAIL");
    EXPECT_TRUE(m.isKeywordEnabled("_EMISSION"));
    // Enabling _EMISSION twice leaves one entry, and _DETAIL comes first although it was enabled
    // last, because the list is sorted by name.
    EXPECT_EQ(m.keywords(), (std::vector<std::string>{"_DETAIL", "_EMISSION"}));
    const uint64_t v = m.version();
    m.disableKeyword("_NOT_THERE");
    // Disabling a keyword that is not set changes nothing and leaves the version alone, while the
    // real removal below must raise it.
    EXPECT_EQ(m.version(), v);
    m.disableKeyword("_EMISSION");
    EXPECT_FALSE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_GT(m.version(), v);
}

// Properties are merged but keywords are replaced. _Color exists on both sides and takes the
// source's value, _Twinkle arrives from the source, and _Wear, known only to the target, stays at
// 0.2. The keyword set ends up as the source's alone, so _EMISSION is lost.
TEST(Material, CopyPropertiesFromTakesTheLookButKeepsShaderAndName) {
    auto galaxyTex = Texture::create(1, 1);
    Material galaxy("Lit", "galaxy");
    galaxy.setColor("_Color", Color(0.5f, 0, 1));
    galaxy.setTexture("_MainTex", galaxyTex);
    galaxy.setFloat("_Twinkle", 3);
    galaxy.enableKeyword("_STARS");

    // Shader and name differ from the source's on purpose: if the copy carried either over, the
    // checks below would show it.
    Material track("Unlit", "track");
    track.setColor("_Color", Color(0, 1, 0));
    track.setFloat("_Wear", 0.2f);
    track.enableKeyword("_EMISSION");
    track.copyPropertiesFrom(galaxy);
    EXPECT_EQ(track.name, "track");
    EXPECT_EQ(track.shader(), "Unlit");
    EXPECT_EQ(track.color(), Color(0.5f, 0, 1));
    EXPECT_EQ(track.mainTexture(), galaxyTex);
    EXPECT_EQ(track.getFloat("_Twinkle"), 3.0f);
    EXPECT_EQ(track.getFloat("_Wear"), 0.2f);   // one the source lacks stays
    EXPECT_TRUE(track.isKeywordEnabled("_STARS"));
    EXPECT_FALSE(track.isKeywordEnabled("_EMISSION"));   // keywords are the source's

    // Then given the look's shader: values stay, the new shader's missing properties arrive.
    ASSERT_TRUE(track.setShader("Sky/Gradient"));
    EXPECT_EQ(track.color(), Color(0.5f, 0, 1));
    EXPECT_TRUE(track.hasProperty("_TopColor"));
    Log::clearRecent();
    EXPECT_FALSE(track.setShader(""));
    // The warning names the shader being kept, which also shows that the earlier change to
    // Sky/Gradient took effect.
    EXPECT_TRUE(logged("W: ", "an empty shader name; keeping Sky/Gradient"));

    // Editing the source afterwards leaves the copy alone.
    galaxy.setColor("_Color", Color::black());
    EXPECT_EQ(track.color(), Color(0.5f, 0, 1));
}

// Textures are shared by pointer, while colours and keywords belong to each material. The edits
// are made on the clone and the checks on the original, whose colour was never set and so must
// still be the shader's default white.
TEST(Material, CloneIsIndependentButSharesTextures) {
    auto tex = Texture::create(1, 1);
    auto m = std::make_shared<Material>("Lit", "paint");
    m->setMainTexture(tex);
    m->enableKeyword("_EMISSION");
    auto c = m->clone();
    // A plain clone keeps the name as it is; the " (Instance)" suffix is added when a MeshRenderer
    // makes its own copy.
    EXPECT_EQ(c->name, "paint");
    EXPECT_EQ(c->shader(), "Lit");
    EXPECT_EQ(c->mainTexture(), tex);
    EXPECT_TRUE(c->isKeywordEnabled("_EMISSION"));
    c->setColor(Color(0, 0, 1));
    c->disableKeyword("_EMISSION");
    EXPECT_EQ(m->color(), Color::white());
    EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
}

} // namespace
