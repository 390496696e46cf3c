/*
 * Fills the shared table of GL functions through SDL, checks that the context is new enough, and
 * picks the shader header to suit it. loadGl() has to succeed before glslHeader() is asked,
 * because the header depends on the es flag found during the load.
 */
#include "engine/render/gles/gl_api.hpp"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace engine::gles {

GlApi gl;

bool loadGl(std::string& err) {
    // Loads into a local table that is copied to gl only at the end, so a failed load leaves the
    // earlier table as it was.
    GlApi loaded;
#define SR_GL_LOAD(type, name)                                                                \
    loaded.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                   \
    if (!loaded.name) {                                                                       \
        err = "the GL driver has no gl" #name;                                                \
        return false;                                                                         \
    }
    SR_GL_FUNCTIONS(SR_GL_LOAD)
#undef SR_GL_LOAD

    const char* version = reinterpret_cast<const char*>(loaded.GetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(loaded.GetString(GL_RENDERER));
    if (!version) {
        err = "no GL context is current";
        return false;
    }
    loaded.version = version;
    loaded.renderer = renderer ? renderer : "";
    const char* numbers = version;
    loaded.es = std::strncmp(version, "OpenGL ES", 9) == 0;
    // "OpenGL ES 3.2" reads as 3 and 2, and a desktop "4.6.0" as 4 and 6.
    if (loaded.es) numbers = version + 9;
    while (*numbers && (*numbers < '0' || *numbers > '9')) ++numbers;
    if (std::sscanf(numbers, "%d.%d", &loaded.major, &loaded.minor) != 2) {
        err = std::string("cannot read the GL version \"") + version + "\"";
        return false;
    }
    // ES 3.0 passes but desktop 3.2 does not; desktop 4.0 passes on its major number alone.
    const bool enough = loaded.es ? loaded.major >= 3 : (loaded.major > 3 || (loaded.major == 3 && loaded.minor >= 3));
    if (!enough) {
        err = std::string("GL ") + version + " is too old (OpenGL ES 3.0 or OpenGL 3.3 is needed)";
        return false;
    }
    gl = loaded;
    return true;
}

const char* glslHeader() {
    return gl.es ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
                   "precision mediump samplerCube;\n"
                 : "#version 330 core\n";
}

} // namespace engine::gles
