#pragma once
// Input of the window: the mouse and touch fingers become UI pointers in reference-layout pixels (each
// finger its own pointer, so steering and gas work at once), the keyboard and game controllers drive the
// vehicle kit's input model, Escape and a controller's B button are the device's back key, and the
// game's vibrations rumble the controllers that can. SDL stays in the .cpp.
#include <cstdint>
#include <map>
#include <string>

union SDL_Event;
struct _SDL_GameController;

namespace app {

class WindowInput {
public:
    WindowInput();
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Where window coordinates land: the window's size in SDL units and the frame's render size.
    void setGeometry(int windowW, int windowH, int renderW, int renderH);
    // Takes an event the app did not use itself; true when it was input.
    bool handle(const SDL_Event& e);
    // Lets go of everything held (the window lost focus).
    void releaseAll();
    // Rumbles the controllers when the game vibrated since the last call.
    void update();

    // The mouse's pointer id (fingers count from 1).
    static constexpr int kMousePointer = 0;
    // The key name the vehicle kit reads for an SDL key code, "" for keys it has no use for.
    static std::string keyName(int sdlKeycode);
    int controllerCount() const { return int(controllers_.size()); }

private:
    void pointer(int id, float x, float y, int phase);   // phase 0 down, 1 move, 2 up
    void refreshPad();
    int fingerPointer(int64_t finger, bool create);

    int windowW_ = 1280, windowH_ = 720, renderW_ = 1280, renderH_ = 720;
    bool mouseDown_ = false;
    std::map<int64_t, int> fingers_;   // SDL finger id → pointer id
    std::map<int32_t, _SDL_GameController*> controllers_;   // by instance id
    bool padBack_ = false;
    int vibrationsSeen_ = 0;
};

} // namespace app
