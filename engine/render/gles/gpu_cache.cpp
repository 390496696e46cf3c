/*
 * Keeps GL copies of meshes, textures and materials, made the first time a draw asks for them. An
 * entry is found by the asset's address and checked against a weak reference and a version number,
 * so unchanged assets cost a lookup and changed ones are rebuilt in place. Resolving a material
 * goes through the texture lookup, which uploads what it needs. The cache keeps no asset alive;
 * entries of dead ones stay until a sweep.
 */
#include "engine/render/gles/gpu_cache.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"

namespace engine::gles {

GpuMesh* GpuCache::mesh(const std::shared_ptr<Mesh>& m) {
    if (!m) return nullptr;
    MeshEntry& e = meshes_[m.get()];
    if (e.source.lock() != m) e = MeshEntry{m, 0, nullptr, false};   // a new mesh at a reused address
    if (e.version != m->version()) {
        // Noted before the attempt, so a mesh that fails is neither retried nor reported again
        // until its version changes.
        e.version = m->version();
        if (!e.gpu) e.gpu = std::make_unique<GpuMesh>();
        std::string err;
        e.ok = m->validate(err);
        if (e.ok) {
            MeshSource src;
            src.positions = m->positions.data();
            src.vertexCount = m->positions.size();
            // Optional arrays count only at full length: 80 uvs for 100 positions are passed as
            // absent. Absent normals are then computed by the upload.
            if (m->normals.size() == src.vertexCount) src.normals = m->normals.data();
            if (m->uvs.size() == src.vertexCount) src.uvs = m->uvs.data();
            if (m->colors.size() == src.vertexCount) src.colors = m->colors.data();
            src.indices = m->indices.data();
            src.indexCount = m->indices.size();
            // An upload reads absent indices as 0, 1, 2, ..., so an empty list is refused before
            // it gets there.
            e.ok = !m->indices.empty() && e.gpu->upload(src, err);
            if (m->indices.empty()) err = "it has no triangles";
        }
        if (!e.ok) Log::warning("mesh \"" + m->name + "\" is not drawn: " + err);
    }
    return e.ok ? e.gpu.get() : nullptr;
}

// The caller passes the already resolved full mesh as the fallback for a coarser level that cannot
// be drawn. `drawn` names the mesh whose GL copy is returned, so the two stay in step.
GpuMesh* GpuCache::meshFor(const std::shared_ptr<Mesh>& m, GpuMesh* full, float pixels, const Mesh*& drawn) {
    drawn = m.get();
    const std::shared_ptr<Mesh>& chosen = levelOfDetail(m, pixels);
    if (chosen == m) return full;
    GpuMesh* coarse = mesh(chosen);
    if (!coarse) return full;
    drawn = chosen.get();
    return coarse;
}

GLuint GpuCache::texture(const std::shared_ptr<Texture>& t) {
    if (!t) return 0;
    TextureEntry& e = textures_[t.get()];
    if (e.source.lock() != t) e = TextureEntry{t, 0, nullptr};
    if (e.version != t->version()) {
        e.version = t->version();
        if (!e.gpu) e.gpu = std::make_unique<GpuTexture>();
        // The model keeps row 0 at the bottom, as GL does: upload as it is.
        e.gpu->upload2d(t->width(), t->height(), t->pixels().data(),
                        t->filter == engine::TextureFilter::Point ? gles::TextureFilter::Nearest
                                                                  : gles::TextureFilter::Trilinear,
                        t->wrap == engine::TextureWrap::Clamp ? gles::TextureWrap::Clamp : gles::TextureWrap::Repeat);
    }
    return e.gpu->id();
}

// An asset of another type casts to null and so gives 0, like no texture.
GLuint GpuCache::texture(const std::shared_ptr<Asset>& a) {
    return texture(std::dynamic_pointer_cast<Texture>(a));
}

namespace {

SurfaceKind kindOf(const std::string& shader) {
    if (shader == "Lit") return SurfaceKind::Lit;
    if (shader == "Unlit") return SurfaceKind::Unlit;
    if (shader == "Particle") return SurfaceKind::Particle;
    if (shader == "Sky/Gradient") return SurfaceKind::SkyGradient;
    if (shader == "Sky/Cube") return SurfaceKind::SkyCube;
    return SurfaceKind::Unknown;
}

// Scale goes in xy, offset in zw.
Vec4 placement(const Material& m, const char* prop) {
    const Vec2 s = m.getTextureScale(prop), o = m.getTextureOffset(prop);
    return {s.x, s.y, o.x, o.y};
}

void mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 0x100000001b3ull; }
// Hashes the bit pattern, so 0.25 and 0.75 stay apart where a cast to integer would merge them;
// 0.0 and -0.0 differ too.
void mixFloat(uint64_t& h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    mix(h, bits);
}

} // namespace

// The reference points into the cache entry: a later change of the material rewrites it, and a
// sweep may remove it.
const MaterialState& GpuCache::material(const std::shared_ptr<Material>& m) {
    static const MaterialState fallback;
    if (!m) return fallback;
    MaterialEntry& e = materials_[m.get()];
    if (e.source.lock() != m) e = MaterialEntry{m, 0, {}, {}, -1};
    if (e.version == m->version()) {
        // A texture can change without its material's version moving, so its textures are looked
        // up again once a frame. The returned names are dropped: the stored state relies on a new
        // upload keeping the GL name.
        if (e.checked != frame_) {
            e.checked = frame_;
            for (auto& w : e.textures)
                if (auto t = w.lock()) texture(t);
        }
        return e.state;
    }
    e.version = m->version();
    e.checked = frame_;
    MaterialState s;
    const Material& mat = *m;
    s.kind = kindOf(mat.shader());
    if (s.kind == SurfaceKind::Unknown) {
        Log::warning("material \"" + mat.name + "\": shader \"" + mat.shader() + "\" is unknown here; drawn lit");
        s.kind = SurfaceKind::Lit;
    }
    // Remembers each texture weakly by slot, for the once-a-frame check above.
    auto tex = [&](int slot, const char* prop) {
        auto t = mat.getTexture(prop);
        e.textures[slot] = t;
        return texture(t);
    };
    s.color = mat.getColor("_Color", Color::white());
    s.mainTex = tex(0, "_MainTex");
    s.mainST = placement(mat, "_MainTex");
    if (s.kind == SurfaceKind::Lit) {
        s.detailAlbedo = tex(1, "_DetailAlbedoMap");
        // A mask without a detail map has no effect.
        if (s.detailAlbedo) {
            s.detailMask = tex(2, "_DetailMask");
            s.detailST = placement(mat, "_DetailAlbedoMap");
            s.variant |= FeatDetail;
        }
        // The keyword is the switch: an emission colour or map alone adds nothing.
        if (mat.isKeywordEnabled("_EMISSION")) {
            const Color c = mat.getColor("_EmissionColor", Color::black());
            s.emissionColor = Vec3(c.r, c.g, c.b);
            s.emissionMap = tex(3, "_EmissionMap");
            s.emission = true;
            s.variant |= FeatEmission | (s.emissionMap ? uint32_t(FeatEmissionMap) : 0u);
        }
        // Glossier surfaces: a brighter, tighter highlight (paint 0.6, most things 0.15..0.2); none at 0.
        const float g = std::clamp(mat.getFloat("_Glossiness", 0.2f), 0.0f, 1.0f);
        // Strength grows with the square, tightness linearly: 0.2 gives (0.024, 26), 0.6 gives
        // (0.216, 62).
        s.gloss = Vec2(0.6f * g * g, 8.0f + 90.0f * g);
        // A colour that is not opaque asks for blending (ghosts, fading wrecks).
        s.blend = s.color.a < 1.0f;
    } else if (s.kind == SurfaceKind::Unlit) {
        s.variant |= FeatUnlit;
        s.blend = s.color.a < 1.0f;
    } else if (s.kind == SurfaceKind::Particle) {
        // Particles blend even at full alpha.
        s.variant |= FeatUnlit;
        s.blend = true;
    } else {
        s.exposure = mat.getFloat("_Exposure", 1.0f);
        s.rotation = mat.getFloat("_Rotation", 0.0f);
        s.top = mat.getColor("_TopColor", Color(0.25f, 0.45f, 0.85f));
        s.horizon = mat.getColor("_HorizonColor", Color(0.8f, 0.88f, 0.95f));
        s.bottom = mat.getColor("_BottomColor", Color(0.35f, 0.35f, 0.38f));
        s.tint = mat.getColor("_Tint", Color::white());
        auto t = mat.getTexture("_Tex");
        e.textures[4] = t;
        s.skyTex = texture(t);
        // Six times as wide as high, such as 1536×256.
        s.skyStrip = t && t->width() == 6 * t->height();
    }
    // Nothing to sample: the shader skips the texture (a software rasteriser pays for every fetch).
    if (s.kind != SurfaceKind::SkyGradient && s.kind != SurfaceKind::SkyCube && !s.mainTex && !s.detailAlbedo)
        s.variant |= FeatNoTexture;
    // Materials with equal keys can share a batch. The colour is left out because instances carry
    // their own, so red and blue versions of one material match; alpha still counts through
    // `blend`. Any new state that differs between materials within a draw must be mixed in here.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint64_t v : {uint64_t(s.kind), uint64_t(s.variant), uint64_t(s.mainTex), uint64_t(s.detailAlbedo),
                       uint64_t(s.detailMask), uint64_t(s.emissionMap), uint64_t(s.blend)})
        mix(h, v);
    for (float f : {s.mainST.x, s.mainST.y, s.mainST.z, s.mainST.w, s.detailST.x, s.detailST.y, s.detailST.z,
                    s.detailST.w, s.emissionColor.x, s.emissionColor.y, s.emissionColor.z, s.gloss.x, s.gloss.y})
        mixFloat(h, f);
    s.batchKey = h;
    e.state = s;
    return e.state;
}

// Erasing an entry destroys its GL objects, so the context must be current.
void GpuCache::sweep() {
    std::erase_if(meshes_, [](auto& kv) { return kv.second.source.expired(); });
    std::erase_if(textures_, [](auto& kv) { return kv.second.source.expired(); });
    std::erase_if(materials_, [](auto& kv) { return kv.second.source.expired(); });
}

// Counts the base level only, without mipmaps: 1024×1024 RGBA8 adds 4 MiB. Dead textures count
// until swept.
size_t GpuCache::textureBytes() const {
    size_t n = 0;
    for (auto& [k, e] : textures_)
        if (e.gpu) n += e.gpu->bytes();
    return n;
}

} // namespace engine::gles
