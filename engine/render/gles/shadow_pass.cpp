#include "engine/render/gles/shadow_pass.hpp"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gles/gpu_cache.hpp"
#include "engine/render/gles/scene_pass.hpp"
#include "engine/render/gles/shaders.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_world.hpp"

namespace engine::gles {

namespace {

// How far the box reaches towards the sun beyond the focus: tall casters (an elevated track, a tower)
// outside the view still throw their shadows into it.
constexpr float kTowardsSun = 150.0f;
// Slope-scaled bias of the depths drawn (factor, units): a surface steep to the light gets more.
constexpr float kSlopeBias = 1.6f, kUnitBias = 2.0f;
// The receiver's lookup, moved along its normal by this many texels and nearer the sun by this many
// metres, so that a lit surface never shadows itself (acne) while a shadow still meets its caster.
constexpr float kNormalOffsetTexels = 1.2f, kDepthBiasMetres = 0.04f;

} // namespace

ShadowPass::~ShadowPass() { release(); }

void ShadowPass::release() {
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    if (depth_) gl.DeleteTextures(1, &depth_);
    fbo_ = depth_ = 0;
    size_ = 0;
}

bool ShadowPass::ensure(int size) {
    if (fbo_ && size_ == size) return true;
    release();
    gl.GenTextures(1, &depth_);
    gl.BindTexture(GL_TEXTURE_2D, depth_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Hardware comparison with linear filtering: each lookup is a 2×2 percentage-closer filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE || gl.GetError() != GL_NO_ERROR) {
        Log::warning("renderer: cannot make a " + std::to_string(size) + "x" + std::to_string(size) +
                     " shadow map; drawing without sun shadows");
        release();
        failed_ = true;
        return false;
    }
    size_ = size;
    return true;
}

bool ShadowPass::render(const ShadowQuality& q, GpuCache& cache, const Vec3& eye, const Vec3& forward,
                        const Vec3& lightDir, uint32_t cullingMask, PassCounters& counters) {
    if (q.size <= 0) {
        if (fbo_) release();   // its memory back at once
        return false;
    }
    if (failed_ || !ensure(q.size)) return false;
    if (!depthOnly_.id()) {
        std::string err;
        if (!depthOnly_.build("shadow depth", "", shaders::kShadowDepthVertex, shaders::kShadowDepthFragment, err)) {
            Log::error("renderer: " + err + "; drawing without sun shadows");
            failed_ = true;
            release();
            return false;
        }
    }
    soft_ = q.soft;
    box_ = fitShadowBox(shadowFocus(eye, forward, q.radius), lightDir, q.radius, q.size, kTowardsSun);

    // The opaque casters that touch the box, seen or not.
    const float texelsPerMetre = float(q.size) / (2.0f * std::max(q.radius, 1e-3f));
    casters_.clear();
    for (MeshRenderer* mr : RenderWorld::find()->renderers()) {
        if (!mr->isActiveAndEnabled()) continue;
        GameObject& go = mr->gameObject();
        if (!(cullingMask & (1u << (go.layer() & 31)))) continue;
        const MeshFilter* filter = go.getComponent<MeshFilter>();
        if (!filter || !filter->mesh) continue;
        GpuMesh* gm = cache.mesh(filter->mesh);
        if (!gm) continue;
        const Mat4& model = go.transform().localToWorldMatrix();
        Vec3 centre;
        float radius;
        gm->worldSphere(model, centre, radius);
        // A caster under a texel or so across leaves no shadow the map can hold.
        if (!box_.touches(centre, radius) || radius * texelsPerMetre < 0.75f) continue;
        // The map's texels are coarse: a caster's stand-in is chosen by how many it covers.
        const Mesh* source = nullptr;
        gm = cache.meshFor(filter->mesh, gm, radius * texelsPerMetre, source);
        const Mesh& mesh = *source;
        const auto& mats = mr->sharedMaterials;
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            std::shared_ptr<Material> m = s < int(mats.size()) ? mats[size_t(s)] : nullptr;
            if (!m && !mats.empty()) continue;
            const MaterialState& st = cache.material(m);
            // See-through and sky surfaces cast nothing.
            if (st.blend || (st.kind != SurfaceKind::Lit && st.kind != SurfaceKind::Unlit)) continue;
            const SubMesh sm = mesh.subMesh(s);
            if (sm.indexCount == 0) continue;
            casters_.push_back({gm, sm.indexStart, sm.indexCount, model});
        }
    }
    // Repeats of one mesh part draw in one instanced call.
    std::sort(casters_.begin(), casters_.end(), [](const Caster& a, const Caster& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.first != b.first) return a.first < b.first;
        return a.count < b.count;
    });
    instanceData_.resize(casters_.size() * kInstanceFloats);
    for (size_t i = 0; i < casters_.size(); ++i) {
        float* d = &instanceData_[i * kInstanceFloats];
        const Mat4& m = casters_[i].model;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) d[row * 4 + col] = m[col][row];
        d[12] = d[13] = d[14] = d[15] = 1.0f;
    }
    if (!instances_.id()) instances_.create(GL_ARRAY_BUFFER);
    if (!casters_.empty()) instances_.write(instanceData_.data(), instanceData_.size() * sizeof(float));

    GLint previous = 0, viewport[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.Viewport(0, 0, size_, size_);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    // Both faces: ground planes and track decks are open surfaces that must cast from either side.
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(kSlopeBias, kUnitBias);
    depthOnly_.use();
    gl.UniformMatrix4fv(depthOnly_.uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(box_.viewProj));
    for (size_t i = 0; i < casters_.size();) {
        const Caster& c = casters_[i];
        size_t j = i + 1;
        while (j < casters_.size() && casters_[j].mesh == c.mesh && casters_[j].first == c.first &&
               casters_[j].count == c.count)
            ++j;
        c.mesh->bind(instances_.id(), i * kInstanceFloats * sizeof(float));
        const size_t indexBytes = c.mesh->indexType() == GL_UNSIGNED_SHORT ? 2 : 4;
        gl.DrawElementsInstanced(GL_TRIANGLES, GLsizei(c.count), c.mesh->indexType(),
                                 reinterpret_cast<void*>(size_t(c.first) * indexBytes), GLsizei(j - i));
        counters.drawCalls++;
        counters.shadowDrawCalls++;
        counters.triangles += int64_t(c.count / 3) * int64_t(j - i);
        i = j;
    }
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.BindVertexArray(0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl.DepthFunc(GL_LEQUAL);
    return true;
}

void ShadowPass::apply(const Program& p) const {
    // Clip space to the map's [0, 1]: x, y to texture coordinates, z to the stored depth.
    Mat4 toMap(0.5f);
    toMap[3] = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    const Mat4 m = toMap * box_.viewProj;
    gl.UniformMatrix4fv(p.uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(m));
    gl.Uniform4f(p.uniform("uShadow"), kNormalOffsetTexels * box_.texel, kDepthBiasMetres / box_.depthRange,
                 (soft_ ? 0.75f : 0.0f) / float(std::max(size_, 1)), 0.0f);
    gl.Uniform1i(p.uniform("uShadowMap"), kShadowUnit);
    gl.ActiveTexture(GL_TEXTURE0 + kShadowUnit);
    gl.BindTexture(GL_TEXTURE_2D, depth_);
    gl.ActiveTexture(GL_TEXTURE0);
}

} // namespace engine::gles
