#include "app/window/game_window.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "app/host/startup_timeline.hpp"
#include "engine/core/log.hpp"

namespace app {

namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

void setGlAttributes(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

bool displayAvailable(const std::string& program, std::string& message) {
    if (envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER")) return true;
    message = program + ": no display to open the game window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
              "  Play without a window:      " + program + " --headless\n"
              "  Or on a virtual display:    xvfb-run -a " + program + "\n";
    return false;
}

GameWindow::~GameWindow() { close(); }

void GameWindow::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (ownsControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = ownsControllers_ = false;
}

bool GameWindow::open(const WindowConfig& config, std::string& err) {
    close();
    // A finger is a finger, and the mouse is the mouse: no events made up for the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The game handles SIGTERM itself (clean quit), SDL must not turn it into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On X11 the context comes through GLX unless the environment asks for EGL
    // (SDL_VIDEO_X11_FORCE_EGL=1): EGL would open the window 15-35 ms sooner under a software driver
    // (GLX first makes a trial context), but its frames reach the screen through a slower copy and
    // gameplay there runs at about three quarters of the frame rate.
    if (!startVideo(err)) return false;
    ownsVideo_ = true;
    startup::mark("video");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) engine::Log::warning(std::string("no game controllers: ") + SDL_GetError());
    else ownsControllers_ = true;
    startup::mark("controllers");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!createContext(config, flags, err) && usingEgl()) {
        // A system whose EGL gives no context may still have GLX; SDL picks between them when video
        // starts, so it starts again.
        engine::Log::info("no OpenGL context through EGL (" + err + "); trying GLX");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        if (!startVideo(err)) {
            ownsVideo_ = false;
            close();
            return false;
        }
        err.clear();
        createContext(config, flags, err);
    }
    if (!context_) {
        close();
        return false;
    }
    // Video and the GL driver stay loaded for the rest of the process (one more reference each): a
    // window opened again then costs nothing to load, and the libraries SDL would unload keep their
    // own allocations reachable for the leak checker.
    static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)kept;
    SDL_GL_MakeCurrent(window_, context_);
    fullscreen_ = config.fullscreen;
    setVsync(config.vsync);
    return true;
}

bool GameWindow::startVideo(std::string& err) {
    // The game takes no typed text, so X's input method needs no compose table: parsing the
    // locale's (thousands of lines) was a fifth of video's start. Only while SDL starts, and only
    // when the player has not named a table; programs the game starts later (a link's browser) get
    // the environment as it was.
    const bool skipCompose = !envSet("XCOMPOSEFILE");
    if (skipCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (skipCompose) unsetenv("XCOMPOSEFILE");
    if (!ok) err = std::string("cannot start SDL video: ") + SDL_GetError();
    return ok;
}

bool GameWindow::usingEgl() const {
    return videoDriver() == "x11" && SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

bool GameWindow::createContext(const WindowConfig& config, unsigned flags, std::string& err) {
    for (bool es : {true, false}) {
        setGlAttributes(es);
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                   config.height, flags);
        if (!window_) {
            err = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        startup::mark("window made");   // with the GL library loaded
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            es_ = es;
            return true;
        }
        engine::Log::info(std::string("no OpenGL ") + (es ? "ES 3.0" : "3.3") + " context: " + SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    err = "neither OpenGL ES 3.0 nor OpenGL 3.3 is available";
    return false;
}

void GameWindow::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::warning(std::string("cannot switch full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
}

void GameWindow::setVsync(bool on) {
    vsync_ = on;
    if (!context_) return;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
        engine::Log::info(std::string("vsync is not available: ") + SDL_GetError());
}

void GameWindow::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GameWindow::windowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void GameWindow::present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

std::string GameWindow::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

} // namespace app
