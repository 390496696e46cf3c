#pragma once
// The SDL window with its GL context: OpenGL ES 3.0 first, desktop OpenGL 3.3 core when no ES driver is
// there. The header keeps SDL out of its includers.
#include <string>

struct SDL_Window;

namespace app {

struct WindowConfig {
    std::string title = "Skyramp";
    int width = 1280, height = 720;   // landscape, as on a phone
    bool fullscreen = false;
    bool vsync = true;
};

class GameWindow {
public:
    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool open(const WindowConfig& config, std::string& err);
    bool isOpen() const { return window_ != nullptr; }

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void setVsync(bool on);
    bool vsync() const { return vsync_; }

    // Pixels of the GL framebuffer, and the window's size in screen units (they differ on HiDPI).
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    void present();

    // "x11", "wayland", "offscreen", ...
    std::string videoDriver() const;
    bool es() const { return es_; }
    SDL_Window* handle() const { return window_; }

private:
    void close();
    // The window and a GL ES 3.0 context (else GL 3.3) with the GL library SDL has loaded; false with
    // the reason in `err`, nothing left open.
    bool createContext(const WindowConfig& config, unsigned flags, std::string& err);
    // SDL's video, without X's compose table (the game reads no typed text).
    bool startVideo(std::string& err);
    // X11 with the context through EGL rather than GLX.
    bool usingEgl() const;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false, vsync_ = true, es_ = true;
    bool ownsVideo_ = false;
    bool ownsControllers_ = false;
};

// Whether a display can be reached: DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER chosen on purpose.
// Otherwise `message` explains what to run instead.
bool displayAvailable(const std::string& program, std::string& message);

} // namespace app
