/*
 * Declares a table of GL function pointers with the context's version facts beside them, and the
 * two functions that fill it and choose a shader header from it. One macro list names the entry
 * points: it is expanded here to declare the members and again in the loader to look each one up,
 * so the two cannot drift apart. The order of use is fixed: make a context current, call loadGl(),
 * and call through gl only once that has returned true.
 */
#pragma once
// The GL entry points this backend uses, loaded at run time from the current context. Only the
// backend's own .cpp files include this header: the rest of the engine never sees GL.
//
// The same calls serve an OpenGL ES 3.0 context and a desktop OpenGL 3.3 core context (the fallback
// when no ES driver is present): everything listed is in both.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace engine::gles {

// The argument X is itself a macro taking a pointer type and a name, and it is applied to each row
// in turn. Names are written without their gl prefix, which the loader puts back: the row for
// Clear becomes a member called Clear that is looked up as "glClear". To use another GL function,
// add a row here with its pointer type from the GL header; the member and the lookup follow. Every
// row is required, since loadGl() fails on the first one that comes back null, so an optional
// extension function does not belong in this list.
#define SR_GL_FUNCTIONS(X)                                                                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                              \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                    \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                          \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                        \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                  \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                          \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                      \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                          \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                    \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                              \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                            \
    X(PFNGLCLEARPROC, Clear)                                                                              \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                    \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                      \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                              \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                \
    X(PFNGLCULLFACEPROC, CullFace)                                                                        \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                              \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                              \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                  \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                    \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                      \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                      \
    X(PFNGLDISABLEPROC, Disable)                                                                          \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                        \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                    \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                                  \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                              \
    X(PFNGLENABLEPROC, Enable)                                                                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                          \
    X(PFNGLFINISHPROC, Finish)                                                                            \
    X(PFNGLFLUSHPROC, Flush)                                                                              \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                          \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                      \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                    \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                            \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                          \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                        \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                          \
    X(PFNGLGETERRORPROC, GetError)                                                                        \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                        \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                                                      \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                    \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                  \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                              \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                    \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                    \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                  \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                            \
    X(PFNGLSCISSORPROC, Scissor)                                                                          \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                              \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                              \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                      \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                      \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                      \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                      \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                      \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                    \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                                        \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                        \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                    \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                                            \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                  \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                  \
    X(PFNGLVIEWPORTPROC, Viewport)

// Called as gl.Clear(...): kept in a table rather than as global gl* symbols, so nothing here can
// shadow the driver's own exports.
struct GlApi {
// Each row becomes one member that starts as null, for example PFNGLCLEARPROC Clear = nullptr.
// Calling through a null pointer is undefined behaviour, so no GL call may run before a load has
// succeeded, and that includes calls made from constructors of static objects. The loader relies
// on the null test too, though on its own freshly looked-up values. The helper macro is undefined
// again straight after its use, so files including this header do not inherit it.
#define SR_GL_MEMBER(type, name) type name = nullptr;
    // These are data members and not functions: gl.Clear(mask) calls through a pointer, and
    // assigning one GlApi to another copies the whole table, which is how loadGl() hands over a
    // finished one. On some platforms the addresses are tied to the context they were looked up
    // in, so a program that replaces its context should load again before drawing. The pointer
    // types also carry the calling convention the driver expects, so a member should keep the type
    // from the GL header.
    SR_GL_FUNCTIONS(SR_GL_MEMBER)
#undef SR_GL_MEMBER

    bool es = true;          // OpenGL ES (else desktop core profile)
    // Both stay zero until a load succeeds; after that major is at least 3. The numbers mean
    // little without es beside them, because ES and desktop GL count their versions separately:
    // 3.2 is accepted for ES and refused for desktop. The two strings below are copies of what the
    // driver reports, so they stay readable after the context is gone, and renderer is left empty
    // when the driver gives none.
    int major = 0, minor = 0;
    std::string version, renderer;
};

// One table serves the whole backend, with no lock around it. A GL call acts on whichever context
// is current on the calling thread, so holding this table is not enough by itself. The pointers
// are not cleared when a context is destroyed, so objects that delete their GL names in a
// destructor must be destroyed while their context is still current.
extern GlApi gl;

// Fills `gl` from the current context through SDL. False with the missing entry point in `err`.
bool loadGl(std::string& err);

// "#version 300 es" or "#version 330 core", with default precisions: shader sources are written once.
const char* glslHeader();

} // namespace engine::gles
