#pragma once
// GL objects owned by the backend: programs, meshes, textures and streaming buffers. Internal to
// engine/render/gles (includes GL).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gles/gl_api.hpp"

namespace engine::gles {

// A linked program with its uniform locations looked up once.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles `vertex` and `fragment` after the version header and `defines` ("#define X\n" lines).
    // Attribute locations come from layout qualifiers in the sources. On failure `err` holds the
    // driver's log with the stage named.
    bool build(std::string_view name, std::string_view defines, std::string_view vertex, std::string_view fragment,
               std::string& err);
    GLuint id() const { return id_; }
    // -1 when the program has no such (active) uniform.
    GLint uniform(const char* name) const;
    void use() const { gl.UseProgram(id_); }

private:
    GLuint id_ = 0;
    mutable std::vector<std::pair<std::string, GLint>> cache_;
};

// Interleaved vertex layout of every lit mesh: position, normal, uv, colour.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// What a mesh upload reads: arrays of equal length (normals, uvs and colours may be absent).
struct MeshSource {
    const Vec3* positions = nullptr;
    const Vec3* normals = nullptr;
    const Vec2* uvs = nullptr;
    const Color* colors = nullptr;
    size_t vertexCount = 0;
    const uint32_t* indices = nullptr;   // triangles; absent means 0, 1, 2, ...
    size_t indexCount = 0;
};

// Per instance: the model matrix's top three rows (12 floats) and a colour (4).
inline constexpr int kInstanceFloats = 16;

enum class AttribSlot : GLuint {
    Position = 0,
    Normal = 1,
    Uv = 2,
    Color = 3,
    Row0 = 4,          // three rows: 4..6
    InstanceColor = 7,
};

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Replaces the contents; missing normals are computed from the triangles (averaged where
    // triangles share a vertex).
    // Returns false (and leaves the mesh empty) for indices out of range or no vertices.
    bool upload(const MeshSource& src, std::string& err);
    // Binds the mesh's vertex array with the per-instance attributes taken from `instanceBuffer`.
    void bind(GLuint instanceBuffer, size_t instanceOffset) const;
    GLsizei indexCount() const { return indexCount_; }
    GLenum indexType() const { return indexType_; }
    bool empty() const { return indexCount_ == 0; }
    // Object-space bounds (for culling).
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // The sphere round the bounds once placed by `model` (its largest axis scale), for culling.
    void worldSphere(const Mat4& model, Vec3& centre, float& radius) const;

private:
    void release();
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei indexCount_ = 0;
    GLenum indexType_ = GL_UNSIGNED_SHORT;
};

enum class TextureFilter { Nearest, Linear, Trilinear };

// The next mipmap level of a picture of `channels` bytes a texel: max(1, w/2) × max(1, h/2), each texel
// the rounded average of the 2×2 block above it (a block past an odd edge takes the edge's texels).
// Made on the CPU because the driver's own glGenerateMipmap is a blit whose program a software
// rasteriser compiles at the first upload, most of the first frame's time.
void halveTexels(const uint8_t* src, int width, int height, int channels, std::vector<uint8_t>& out);
enum class TextureWrap { Repeat, Clamp };

class GpuTexture {
public:
    GpuTexture() = default;
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    // Rows in the order given: row 0 is where v = 0 samples. Mipmaps are built for Trilinear. RG8 keeps
    // two bytes a texel (blue samples 0, alpha 1): half the driver's copy for pictures of two channels.
    enum class Texels { RGBA8, RG8 };
    void upload2d(int width, int height, const uint8_t* texels, TextureFilter filter, TextureWrap wrap,
                  Texels format = Texels::RGBA8);
    GLuint id() const { return id_; }
    GLenum target() const { return target_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytes() const { return size_t(width_) * size_t(height_) * size_t(bytesPerTexel_); }

private:
    void ensure(GLenum target);
    void uploadMipmaps(int width, int height, const uint8_t* texels, bool rg);
    GLuint id_ = 0;
    GLenum target_ = GL_TEXTURE_2D;
    int width_ = 0, height_ = 0;
    int bytesPerTexel_ = 4;
};

// A buffer refilled every frame: orphaned on each write so the driver never waits for the GPU.
class StreamBuffer {
public:
    StreamBuffer() = default;
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void create(GLenum target);
    // Uploads `bytes` and leaves the buffer bound to its target.
    void write(const void* data, size_t bytes);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    GLenum target_ = GL_ARRAY_BUFFER;
    size_t capacity_ = 0;
};

// An offscreen frame buffer with colour and depth render buffers, remade when its size or its number
// of samples (0: one per pixel; more: multisampled, resolved by a blit) changes.
struct OffscreenTarget {
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Sizes the buffers (made on first use) and tells whether the frame buffer is complete; leaves
    // the frame buffer bound.
    bool ensure(int w, int h, int samples = 0);
    // Gives the buffers' memory back (the target is made again on the next ensure).
    void release();
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
};

} // namespace engine::gles
