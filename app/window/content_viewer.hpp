#pragma once
// The content viewer (`--view PATH`): a scene "Viewer" built in code — a sun, ambient light, a sky, fog
// and a free camera — around one prefab: an installed resource, or a level read straight from the
// track pack by its number ("Levels/<world>/<n>"). Keys: WASD/arrows move, Q/E down/up, Shift faster,
// a mouse drag looks around, B puts "Vehicles/0" at the level's "StartPosition" and drives it with the
// bot (B again stops it), C toggles the free and the following camera. SDL stays in the .cpp.
#include <memory>
#include <string>

union SDL_Event;

namespace engine {
class GameObject;
class Scene;
}

namespace app {

inline constexpr const char* kViewerScene = "Viewer";

class ContentViewer {
public:
    ContentViewer();
    ~ContentViewer();
    ContentViewer(const ContentViewer&) = delete;
    ContentViewer& operator=(const ContentViewer&) = delete;

    // Finds `path` (the running host has set the resource root and the install folder) and registers
    // the scene. False with `err` when nothing of that name can be loaded.
    bool prepare(const std::string& path, std::string& err);

    // Takes the events the viewer uses (its keys and the mouse); true when used.
    bool handle(const SDL_Event& e);
    // Moves the free camera by the keys held, over `dt` seconds of real time.
    void update(float dt);

    // B: places the vehicle and starts the bot, or stops it. Returns "" or why it could not.
    std::string toggleBot();
    // C: free ↔ following camera (following needs the vehicle).
    void toggleCamera();
    bool botRunning() const;
    bool following() const { return following_; }
    const std::string& path() const { return path_; }
    std::string helpLine() const;

private:
    struct State;
    void build(engine::Scene& scene);
    void placeCamera();
    void addGroundUnder(engine::Scene& scene);
    void applyLook();

    std::unique_ptr<State> s_;
    std::string path_;
    bool following_ = false;
};

} // namespace app
