/*
 * Stores a material's properties as a flat list searched linearly by name. The property setters go
 * through slot(), which finds or makes the entry and checks its kind, while the getters go through
 * find() and answer with a fallback when the name is missing or of another kind. A table of
 * built-in shaders supplies the defaults that the constructor and setShader() fill in. A property
 * setter that succeeds raises version_ even if the value is unchanged; the keyword methods raise
 * it only on a real change.
 */
#include "engine/render/material.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

namespace engine {
namespace {

using Kind = MaterialPropertyKind;

// For a texture the value is only filler, since getTexture() reads the pointer, which starts null.
// A float default sits in x, where getFloat() looks.
struct ShaderProperty {
    const char* name;
    Kind kind;
    Vec4 value;
};

struct BuiltInShader {
    const char* name;
    std::vector<ShaderProperty> properties;
};

// Built on the first call and kept for the whole run, so the pointers builtIn() returns into it
// stay valid.
const std::vector<BuiltInShader>& builtInShaders() {
    static const std::vector<BuiltInShader> shaders = {
        {"Lit",
         {{"_Color", Kind::Color, Vec4(1)},
          {"_MainTex", Kind::Texture, Vec4(0)},
          {"_EmissionColor", Kind::Color, Vec4(0, 0, 0, 1)},
          {"_EmissionMap", Kind::Texture, Vec4(0)},
          {"_DetailAlbedoMap", Kind::Texture, Vec4(0)},
          {"_DetailMask", Kind::Texture, Vec4(0)},
          {"_Glossiness", Kind::Float, Vec4(0.5f, 0, 0, 0)},
          {"_Metallic", Kind::Float, Vec4(0)}}},
        {"Unlit", {{"_Color", Kind::Color, Vec4(1)}, {"_MainTex", Kind::Texture, Vec4(0)}}},
        {"Particle", {{"_Color", Kind::Color, Vec4(1)}, {"_MainTex", Kind::Texture, Vec4(0)}}},
        {"Sky/Gradient",
         {{"_TopColor", Kind::Color, Vec4(0.25f, 0.45f, 0.85f, 1)},
          {"_HorizonColor", Kind::Color, Vec4(0.8f, 0.88f, 0.95f, 1)},
          {"_BottomColor", Kind::Color, Vec4(0.35f, 0.35f, 0.38f, 1)},
          {"_Exposure", Kind::Float, Vec4(1, 0, 0, 0)},
          {"_Rotation", Kind::Float, Vec4(0)}}},
        {"Sky/Cube",
         {{"_Tint", Kind::Color, Vec4(1)},
          {"_Tex", Kind::Texture, Vec4(0)},
          {"_Exposure", Kind::Float, Vec4(1, 0, 0, 0)},
          {"_Rotation", Kind::Float, Vec4(0)}}},
    };
    return shaders;
}

const BuiltInShader* builtIn(std::string_view name) {
    for (const auto& s : builtInShaders())
        if (name == s.name) return &s;
    return nullptr;
}

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Color: return "a colour";
    case Kind::Float: return "a float";
    case Kind::Vector: return "a vector";
    case Kind::Texture: return "a texture";
    }
    return "?";
}

} // namespace

Material::Material(std::string shader, std::string n) : name(std::move(n)), shader_(std::move(shader)) {
    // With the refusal of empty names in setShader(), this keeps shader_ from ever being empty. It
    // must come before the defaults are looked up by that name.
    if (shader_.empty()) shader_ = "Lit";
    addShaderDefaults();
}

bool Material::isBuiltInShader(std::string_view shader) { return builtIn(shader) != nullptr; }

void Material::addShaderDefaults() {
    const BuiltInShader* s = builtIn(shader_);
    if (!s) return;
    // Only missing names are added, so earlier values survive a change of shader: an "Unlit"
    // material with a red "_Color" turned "Lit" stays red and gains "_Glossiness" at 0.5. An entry
    // of the same name but another kind is kept as well.
    for (const ShaderProperty& p : s->properties)
        if (!find(p.name)) {
            MaterialProperty prop;
            prop.name = p.name;
            prop.kind = p.kind;
            prop.value = p.value;
            properties_.push_back(std::move(prop));
        }
}

bool Material::setShader(std::string shader) {
    if (shader.empty()) {
        Log::warning("Material \"" + name + "\": an empty shader name; keeping " + shader_);
        return false;
    }
    // Names outside the built-in table are accepted too; addShaderDefaults() then adds nothing.
    shader_ = std::move(shader);
    addShaderDefaults();
    ++version_;
    return true;
}

MaterialProperty* Material::find(std::string_view prop) {
    for (auto& p : properties_)
        if (p.name == prop) return &p;
    return nullptr;
}

// The cast leads to no write, because the other overload only searches.
const MaterialProperty* Material::find(std::string_view prop) const { return const_cast<Material*>(this)->find(prop); }

// The pointer leads into properties_, so the next insertion may invalidate it. The setters use it
// at once and don't keep it.
MaterialProperty* Material::slot(std::string_view prop, Kind kind, const char* op) {
    if (prop.empty()) {
        Log::warning("Material \"" + name + "\": " + op + " without a property name");
        return nullptr;
    }
    if (MaterialProperty* p = find(prop)) {
        if (p->kind == kind) return p;
        Log::warning("Material \"" + name + "\": " + op + "(\"" + std::string(prop) + "\") refused: it is " +
                     kindName(p->kind) + ", not " + kindName(kind));
        return nullptr;
    }
    // Fields not set here keep their struct defaults, so setTextureScale() on a new name makes a
    // texture property with a null texture and offset (0, 0).
    MaterialProperty p;
    p.name = std::string(prop);
    p.kind = kind;
    properties_.push_back(std::move(p));
    return &properties_.back();
}

bool Material::hasProperty(std::string_view prop) const { return find(prop) != nullptr; }

void Material::setColor(std::string_view prop, const Color& c) {
    if (MaterialProperty* p = slot(prop, Kind::Color, "setColor")) {
        p->value = Vec4(c.r, c.g, c.b, c.a);
        ++version_;
    }
}

Color Material::getColor(std::string_view prop, const Color& fallback) const {
    const MaterialProperty* p = find(prop);
    if (!p || p->kind != Kind::Color) return fallback;
    return {p->value.x, p->value.y, p->value.z, p->value.w};
}

void Material::setFloat(std::string_view prop, float v) {
    if (MaterialProperty* p = slot(prop, Kind::Float, "setFloat")) {
        p->value = Vec4(v, 0, 0, 0);
        ++version_;
    }
}

float Material::getFloat(std::string_view prop, float fallback) const {
    const MaterialProperty* p = find(prop);
    return p && p->kind == Kind::Float ? p->value.x : fallback;
}

void Material::setVector(std::string_view prop, const Vec4& v) {
    if (MaterialProperty* p = slot(prop, Kind::Vector, "setVector")) {
        p->value = v;
        ++version_;
    }
}

Vec4 Material::getVector(std::string_view prop, const Vec4& fallback) const {
    const MaterialProperty* p = find(prop);
    return p && p->kind == Kind::Vector ? p->value : fallback;
}

void Material::setTexture(std::string_view prop, std::shared_ptr<Texture> t) {
    if (MaterialProperty* p = slot(prop, Kind::Texture, "setTexture")) {
        // Null is accepted and clears the texture, but the property remains and hasProperty()
        // still finds it.
        p->texture = std::move(t);
        ++version_;
    }
}

std::shared_ptr<Texture> Material::getTexture(std::string_view prop) const {
    const MaterialProperty* p = find(prop);
    return p && p->kind == Kind::Texture ? p->texture : nullptr;
}

void Material::setTextureScale(std::string_view prop, const Vec2& s) {
    if (MaterialProperty* p = slot(prop, Kind::Texture, "setTextureScale")) {
        p->scale = s;
        ++version_;
    }
}

Vec2 Material::getTextureScale(std::string_view prop) const {
    const MaterialProperty* p = find(prop);
    return p && p->kind == Kind::Texture ? p->scale : Vec2(1, 1);
}

void Material::setTextureOffset(std::string_view prop, const Vec2& o) {
    if (MaterialProperty* p = slot(prop, Kind::Texture, "setTextureOffset")) {
        p->offset = o;
        ++version_;
    }
}

Vec2 Material::getTextureOffset(std::string_view prop) const {
    const MaterialProperty* p = find(prop);
    return p && p->kind == Kind::Texture ? p->offset : Vec2(0, 0);
}

void Material::enableKeyword(std::string_view keyword) {
    if (keyword.empty()) return;
    // Inserting at the lower bound keeps the list sorted and free of duplicates, which the binary
    // searches in the other keyword methods depend on.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end() && *it == keyword) return;
    keywords_.insert(it, std::string(keyword));
    ++version_;
}

void Material::disableKeyword(std::string_view keyword) {
    // An empty keyword needs no check of its own here: enableKeyword() stores none, so it is
    // simply not found.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end() || *it != keyword) return;
    keywords_.erase(it);
    ++version_;
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

void Material::copyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    for (const MaterialProperty& p : other.properties_) {
        // The whole entry is replaced, kind included, without the kind check in slot(): a float
        // here becomes a colour if the other material has a colour by that name.
        if (MaterialProperty* mine = find(p.name)) *mine = p;
        else properties_.push_back(p);
    }
    // Replaced, not merged: keywords that only this material had are dropped. The source list is
    // already sorted, so the order holds.
    keywords_ = other.keywords_;
    ++version_;
}

} // namespace engine
