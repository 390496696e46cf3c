#pragma once
// The set pieces in the validator's drive: which of the level's rides, collapses, flying pieces,
// moving ramps, platforms, balloons, logos, start lights, guns and dragons the bot went through. A level whose finish was
// reached with a ride, a collapse, a ramp row, a flying piece, a platform, a balloon or a logo the bot never set off fails: the
// piece stands where the route cannot miss it, so it did not work.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace levelgen {

class SetPieceWatch {
public:
    SetPieceWatch(engine::GameObject& level, engine::GameObject& vehicle);
    ~SetPieceWatch();
    // Once per physics step of the drive.
    void poll();
    // The vehicle rides on something that carries it (a platform, a balloon): standing still there
    // is not being stuck.
    bool carried() const;
    // "loop rides 1/1, collapses 1/1, ..." (empty when the level has none); the faults when the
    // level was reached.
    std::string summary() const;
    void finish(bool reached, std::vector<std::string>& errors) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace levelgen
