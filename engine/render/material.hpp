#pragma once
// How a surface is drawn: a shader name and named properties (colours, floats, vectors, textures with
// scale and offset) plus shader keywords. Property names are the shaders' own ("_Color", "_MainTex",
// "_EmissionColor"); keywords switch shader features on ("_EMISSION").
//
// The built-in shaders declare their properties with defaults, which a material of that shader starts
// with (a new "Lit" material has a white "_Color"). Any other name may be set too and then exists. A name
// keeps the kind it was made with: setting a float where a colour is, is refused with a warning.
// Every change bumps version(), so the backend updates what it keeps for the material.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Texture;

enum class MaterialPropertyKind { Color, Float, Vector, Texture };

struct MaterialProperty {
    std::string name;
    MaterialPropertyKind kind = MaterialPropertyKind::Float;
    Vec4 value{0};                       // a colour as (r, g, b, a), a float in x
    std::shared_ptr<Texture> texture;
    Vec2 scale{1, 1}, offset{0, 0};      // texture placement
};

class Material final : public Asset {
public:
    static constexpr const char* kAssetType = "Material";
    const char* assetType() const override { return kAssetType; }

    // Shaders the backend knows: "Lit" (the default), "Unlit", "Particle", "Sky/Gradient", "Sky/Cube".
    explicit Material(std::string shader = "Lit", std::string name = {});
    // A copy of everything (shader, properties, keywords) under `name`.
    Material(const Material& other) = default;
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    std::string name;

    const std::string& shader() const { return shader_; }
    // Keeps the properties and adds the new shader's missing ones with their defaults. An empty name is
    // refused with a warning.
    bool setShader(std::string shader);
    static bool isBuiltInShader(std::string_view shader);

    bool hasProperty(std::string_view prop) const;
    void setColor(std::string_view prop, const Color& c);
    Color getColor(std::string_view prop, const Color& fallback = Color::black()) const;
    void setFloat(std::string_view prop, float v);
    float getFloat(std::string_view prop, float fallback = 0.0f) const;
    void setVector(std::string_view prop, const Vec4& v);
    Vec4 getVector(std::string_view prop, const Vec4& fallback = Vec4(0)) const;
    void setTexture(std::string_view prop, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> getTexture(std::string_view prop) const;
    void setTextureScale(std::string_view prop, const Vec2& s);
    Vec2 getTextureScale(std::string_view prop) const;
    void setTextureOffset(std::string_view prop, const Vec2& o);
    Vec2 getTextureOffset(std::string_view prop) const;

    // "_Color" and "_MainTex", the ones most code touches.
    Color color() const { return getColor("_Color", Color::white()); }
    void setColor(const Color& c) { setColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureScale() const { return getTextureScale("_MainTex"); }
    void setMainTextureScale(const Vec2& s) { setTextureScale("_MainTex", s); }

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }   // sorted

    // Takes every property and keyword of `other` (its properties replace ours, ours that it lacks stay);
    // the shader and name stay. A material is switched to another look this way, then given its shader.
    void copyPropertiesFrom(const Material& other);

    const std::vector<MaterialProperty>& properties() const { return properties_; }
    uint64_t version() const { return version_; }

private:
    MaterialProperty* find(std::string_view prop);
    const MaterialProperty* find(std::string_view prop) const;
    // The property to write, made if missing; null (after a warning) when it has another kind.
    MaterialProperty* slot(std::string_view prop, MaterialPropertyKind kind, const char* op);
    void addShaderDefaults();

    std::string shader_;
    std::vector<MaterialProperty> properties_;
    std::vector<std::string> keywords_;
    uint64_t version_ = 1;
};

} // namespace engine
