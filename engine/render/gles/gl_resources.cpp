/*
 * Wraps GL objects in classes that own them: shader programs, meshes, textures, streaming buffers
 * and a multisampled render target. Each holds its GL names as integers where 0 means none, so
 * clean-up can skip what was never made. The GL calls here need the table loaded and the owning
 * context current, destructors included. Several methods leave their texture, buffer or
 * framebuffer bound, so callers should bind what they need next and not assume the earlier
 * binding.
 */
#include "engine/render/gles/gl_resources.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine::gles {

// ---- programs ----------------------------------------------------------------------------------

namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in err, in which case the
// shader is already deleted.
GLuint compileStage(GLenum stage, std::string_view name, std::string_view defines, std::string_view body,
                    std::string& err) {
    const GLuint s = gl.CreateShader(stage);
    const char* parts[3] = {glslHeader(), defines.data(), body.data()};
    // The header is null-terminated, so -1 lets GL measure it; string views need not be, so their
    // lengths are passed. The header goes first because #version has to precede other shader code.
    const GLint lengths[3] = {-1, GLint(defines.size()), GLint(body.size())};
    gl.ShaderSource(s, 3, parts, lengths);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

Program::~Program() {
    if (id_) gl.DeleteProgram(id_);
}

// The new program is built beside the old one and replaces it only after linking, so a failed
// build leaves the earlier program and its cached locations usable.
bool Program::build(std::string_view name, std::string_view defines, std::string_view vertex,
                    std::string_view fragment, std::string& err) {
    const GLuint vs = compileStage(GL_VERTEX_SHADER, name, defines, vertex, err);
    if (!vs) return false;
    const GLuint fs = compileStage(GL_FRAGMENT_SHADER, name, defines, fragment, err);
    if (!fs) {
        gl.DeleteShader(vs);
        return false;
    }
    const GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    // The shaders are still attached, so this only marks them; GL frees them when the program is
    // deleted.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string(name) + " program: " + log;
        gl.DeleteProgram(p);
        return false;
    }
    if (id_) gl.DeleteProgram(id_);
    id_ = p;
    // Locations belong to one linked program and may differ in the next.
    cache_.clear();
    return true;
}

// Asks the driver once per name and then answers from the cache. The -1 for a uniform the program
// lacks is cached too, and GL ignores values set at -1.
GLint Program::uniform(const char* name) const {
    for (auto& [n, loc] : cache_)
        if (n == name) return loc;
    const GLint loc = gl.GetUniformLocation(id_, name);
    cache_.emplace_back(name, loc);
    return loc;
}

// ---- meshes ------------------------------------------------------------------------------------

void GpuMesh::worldSphere(const Mat4& model, Vec3& centre, float& radius) const {
    centre = Vec3(model * Vec4((boundsMin + boundsMax) * 0.5f, 1.0f));
    // A sphere has one radius, so the largest of the three axis scales is used. A 2 x 2 x 2 box
    // scaled by (1, 3, 1) has half a diagonal of 1.732 and gets a radius of 5.196.
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    radius = glm::length(boundsMax - boundsMin) * 0.5f * scale;
}

GpuMesh::~GpuMesh() { release(); }

void GpuMesh::release() {
    if (vao_) gl.DeleteVertexArrays(1, &vao_);
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (ibo_) gl.DeleteBuffers(1, &ibo_);
    // Zeroed names let release() run again, from upload() or the destructor, without deleting
    // twice.
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = 0;
}

namespace {
// Clamping comes first because 1.2 would give 306, which wraps to 50 in a byte; 0.5 gives 128.
uint8_t unorm8(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

// Releases the old buffers first, so a failed upload leaves a mesh with no indices. The input is
// checked before any new GL object is made.
bool GpuMesh::upload(const MeshSource& src, std::string& err) {
    release();
    if (!src.positions || src.vertexCount == 0) {
        err = "the mesh has no vertices";
        return false;
    }
    std::vector<uint32_t> sequential;
    const uint32_t* idx = src.indices;
    size_t count = src.indexCount;
    if (!idx) {
        // Without indices, each three vertices in order make a triangle: 8 vertices give indices 0
        // to 5, and the last two are not drawn.
        sequential.resize(src.vertexCount - src.vertexCount % 3);
        for (size_t i = 0; i < sequential.size(); ++i) sequential[i] = uint32_t(i);
        idx = sequential.data();
        count = sequential.size();
    }
    count -= count % 3;
    // An index out of range would read past the positions below and past the vertex buffer when
    // drawn.
    for (size_t i = 0; i < count; ++i)
        if (idx[i] >= src.vertexCount) {
            err = "index " + std::to_string(idx[i]) + " is beyond the " + std::to_string(src.vertexCount) + " vertices";
            return false;
        }

    std::vector<Vec3> computedNormals;
    const Vec3* normals = src.normals;
    if (!normals) {
        computedNormals.assign(src.vertexCount, Vec3(0.0f));
        for (size_t t = 0; t + 2 < count; t += 3) {
            const Vec3& a = src.positions[idx[t]];
            const Vec3& b = src.positions[idx[t + 1]];
            const Vec3& c = src.positions[idx[t + 2]];
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // larger faces weigh more in a shared vertex's normal.
            const Vec3 n = glm::cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) computedNormals[idx[t + k]] += n;
        }
        for (Vec3& n : computedNormals) {
            const float len = glm::length(n);
            // A vertex used by no triangle, or only by ones without area, has a zero sum; it gets
            // straight up instead of a division by zero.
            n = len > 0 ? n / len : Vec3(0, 1, 0);
        }
        normals = computedNormals.data();
    }

    std::vector<Vertex> verts(src.vertexCount);
    // Starting at a real vertex keeps the origin out of the box when the mesh lies away from it.
    boundsMin = boundsMax = src.positions[0];
    for (size_t i = 0; i < src.vertexCount; ++i) {
        Vertex& v = verts[i];
        const Vec3& p = src.positions[i];
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = normals[i].x, v.normal[1] = normals[i].y, v.normal[2] = normals[i].z;
        v.uv[0] = src.uvs ? src.uvs[i].x : 0.0f;
        v.uv[1] = src.uvs ? src.uvs[i].y : 0.0f;
        // Missing colours become white, as missing UVs become 0, so every mesh has the same vertex
        // layout.
        const Color c = src.colors ? src.colors[i] : Color::white();
        v.color[0] = unorm8(c.r), v.color[1] = unorm8(c.g), v.color[2] = unorm8(c.b), v.color[3] = unorm8(c.a);
    }

    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.GenBuffers(1, &ibo_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(Vertex));
    gl.EnableVertexAttribArray(GLuint(AttribSlot::Position));
    gl.VertexAttribPointer(GLuint(AttribSlot::Position), 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(Vertex, position)));
    gl.EnableVertexAttribArray(GLuint(AttribSlot::Normal));
    gl.VertexAttribPointer(GLuint(AttribSlot::Normal), 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(Vertex, normal)));
    gl.EnableVertexAttribArray(GLuint(AttribSlot::Uv));
    gl.VertexAttribPointer(GLuint(AttribSlot::Uv), 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(Vertex, uv)));
    gl.EnableVertexAttribArray(GLuint(AttribSlot::Color));
    // GL_TRUE maps bytes 0..255 back to 0..1 for the shader.
    gl.VertexAttribPointer(GLuint(AttribSlot::Color), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<void*>(offsetof(Vertex, color)));

    // The vertex array records this binding, so it must be made while vao_ is bound. Unbinding the
    // array at the end keeps later index buffers from replacing it.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // With 65535 vertices the highest index is 65534, which fits 16 bits and halves the index
    // buffer.
    if (src.vertexCount <= 65535) {
        std::vector<uint16_t> small(idx, idx + count);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(small.size() * 2), small.data(), GL_STATIC_DRAW);
        indexType_ = GL_UNSIGNED_SHORT;
    } else {
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * 4), idx, GL_STATIC_DRAW);
        indexType_ = GL_UNSIGNED_INT;
    }
    indexCount_ = GLsizei(count);
    gl.BindVertexArray(0);
    return true;
}

// The offset of the first instance goes into the attribute pointers, as neither GL version used
// here can draw from a base instance. A batch starting elsewhere needs another bind(). The vertex
// array stays bound for the draw.
void GpuMesh::bind(GLuint instanceBuffer, size_t instanceOffset) const {
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    for (GLuint r = 0; r < 4; ++r) {
        const GLuint slot = GLuint(AttribSlot::Row0) + r;   // the last one is the colour
        gl.EnableVertexAttribArray(slot);
        // Each slot takes four floats, so the four start 0, 16, 32 and 48 bytes into the instance.
        gl.VertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<void*>(instanceOffset + r * 4 * sizeof(float)));
        // A divisor of 1 steps the attribute once per instance instead of once per vertex.
        gl.VertexAttribDivisor(slot, 1);
    }
}

// ---- textures ----------------------------------------------------------------------------------

GpuTexture::~GpuTexture() {
    if (id_) gl.DeleteTextures(1, &id_);
}

void GpuTexture::ensure(GLenum target) {
    // A GL texture name keeps the target it was first bound to, so changing target needs a new
    // name.
    if (id_ && target_ != target) {
        gl.DeleteTextures(1, &id_);
        id_ = 0;
    }
    if (!id_) gl.GenTextures(1, &id_);
    target_ = target;
}

void GpuTexture::upload2d(int width, int height, const uint8_t* texels, TextureFilter filter, TextureWrap wrap,
                          Texels format) {
    ensure(GL_TEXTURE_2D);
    width_ = width;
    height_ = height;
    const bool rg = format == Texels::RG8;
    bytesPerTexel_ = rg ? 2 : 4;
    gl.BindTexture(GL_TEXTURE_2D, id_);
    // Rows are packed without padding. At GL's default alignment of 4, an RG8 row 3 texels wide
    // would be read as 8 bytes instead of 6.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, rg ? GL_RG8 : GL_RGBA8, width, height, 0, rg ? GL_RG : GL_RGBA, GL_UNSIGNED_BYTE,
                  texels);
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    const GLint mag = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete, so one is set in every case. Trilinear builds its levels on the CPU and needs
    // non-null texels.
    GLint min = mag;
    if (filter == TextureFilter::Trilinear) {
        uploadMipmaps(width, height, texels, rg);
        min = GL_LINEAR_MIPMAP_LINEAR;
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
}

void GpuTexture::uploadMipmaps(int width, int height, const uint8_t* texels, bool rg) {
    const int channels = rg ? 2 : 4;
    std::vector<uint8_t> above, level;
    const uint8_t* src = texels;
    // Runs down to 1 x 1, since GL wants the full chain: 5 x 2 gives 2 x 1, then 1 x 1.
    for (int i = 1; width > 1 || height > 1; ++i) {
        halveTexels(src, width, height, channels, level);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        gl.TexImage2D(GL_TEXTURE_2D, i, rg ? GL_RG8 : GL_RGBA8, width, height, 0, rg ? GL_RG : GL_RGBA,
                      GL_UNSIGNED_BYTE, level.data());
        // The level just made becomes the next source, and the older storage is reused for output.
        // Source and output must be different buffers.
        above.swap(level);
        src = above.data();
    }
}

// Averages blocks of 2 x 2 texels per channel. An odd last row or column is dropped, so width 5
// gives 2; a side of length 1 is read twice by the clamps. Adding 2 rounds to nearest: 1, 2, 2, 2
// sum to 7 and give 2.
void halveTexels(const uint8_t* src, int width, int height, int channels, std::vector<uint8_t>& out) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(size_t(w) * size_t(h) * size_t(channels));
    const size_t row = size_t(width) * size_t(channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* r0 = src + size_t(std::min(2 * y, height - 1)) * row;
        const uint8_t* r1 = src + size_t(std::min(2 * y + 1, height - 1)) * row;
        uint8_t* d = out.data() + size_t(y) * size_t(w) * size_t(channels);
        for (int x = 0; x < w; ++x) {
            const size_t a = size_t(std::min(2 * x, width - 1)) * size_t(channels);
            const size_t b = size_t(std::min(2 * x + 1, width - 1)) * size_t(channels);
            for (int c = 0; c < channels; ++c)
                *d++ = uint8_t((unsigned(r0[a + c]) + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
        }
    }
}

// ---- streaming buffers -------------------------------------------------------------------------

StreamBuffer::~StreamBuffer() {
    if (id_) gl.DeleteBuffers(1, &id_);
}

void StreamBuffer::create(GLenum target) {
    target_ = target;
    if (!id_) gl.GenBuffers(1, &id_);
}

// Needs create() first, for the name and target. Replaces the contents from the start of the
// buffer and leaves it bound.
void StreamBuffer::write(const void* data, size_t bytes) {
    gl.BindBuffer(target_, id_);
    if (bytes > capacity_) {
        // At least doubling keeps reallocations rare: from 1000 bytes, a write of 1200 gives 2000
        // and one of 5000 gives 5000.
        capacity_ = std::max(bytes, capacity_ * 2);
        gl.BufferData(target_, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Fresh storage of the same size lets the driver keep the old memory for draws still
        // reading it, so the write need not wait.
        gl.BufferData(target_, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);   // orphan
    }
    gl.BufferSubData(target_, 0, GLsizeiptr(bytes), data);
}

OffscreenTarget::~OffscreenTarget() {
    if (fbo) gl.DeleteFramebuffers(1, &fbo);
    if (color) gl.DeleteRenderbuffers(1, &color);
    if (depth) gl.DeleteRenderbuffers(1, &depth);
}

// Storage is allocated again only when the size or sample count changes, so this can be called
// every frame. The framebuffer is left bound whether or not it is complete.
bool OffscreenTarget::ensure(int w, int h, int n) {
    if (!fbo) {
        gl.GenFramebuffers(1, &fbo);
        gl.GenRenderbuffers(1, &color);
        gl.GenRenderbuffers(1, &depth);
    }
    if (width != w || height != h || samples != n) {
        gl.BindRenderbuffer(GL_RENDERBUFFER, color);
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, w, h);
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        width = w;
        height = h;
        samples = n;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void OffscreenTarget::release() {
    if (fbo) gl.DeleteFramebuffers(1, &fbo);
    if (color) gl.DeleteRenderbuffers(1, &color);
    if (depth) gl.DeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    // Clearing the size makes the next ensure() give its new renderbuffers storage; with the old
    // size kept, it would skip that step.
    width = height = samples = 0;
}

} // namespace engine::gles
