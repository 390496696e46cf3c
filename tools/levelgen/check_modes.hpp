#pragma once
// Validation of the special modes (check_modes.cpp): a parking bay seen by the track drive, and the
// runs that need the whole gameplay scene: a derby level won by the bot, a gem set collected in
// free mode, a race won against the opponent.
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace levelgen {

// The end of a track level: its "Finish", or the "ParkingBay" of a parking level; null when neither.
engine::GameObject* levelEnd(const engine::GameObject& level);
bool isParkingBay(const engine::GameObject& end);

// Watches a parking bay during a drive: parked once the vehicle has stood still (below 1 m/s)
// inside the bay's volume for the three seconds the bay's panel takes to fill.
class ParkingWatch {
public:
    explicit ParkingWatch(const engine::GameObject& bay) : bay_(bay) {}
    bool poll(const engine::GameObject& car, float dt);

private:
    const engine::GameObject& bay_;
    float still_ = 0;
};

struct ModeRun {
    std::vector<std::string> errors;
    float seconds = 0;      // game seconds from the hand-over of the controls to the result
    std::string summary;    // what happened, for the output line
    bool ok() const { return errors.empty(); }
};

// One run in the generated "GamePlay" scene of the content folder, the bot at the wheel of vehicle 0.
ModeRun checkDerbyRun(const std::string& contentDir, int level);   // every opponent wrecked, the player alive
ModeRun checkFreeRun(const std::string& contentDir);               // a gem set collected
ModeRun checkRaceRun(const std::string& contentDir, int race);     // the bot first over the line

// The modes' part of skyramp-levelcheck: "--derby N", "--free", "--race N" (and "--modes" for all of
// them). Returns -1 when `args` name none of them, else the exit code.
int runModeChecks(const std::vector<std::string>& args, const std::string& contentDir);

} // namespace levelgen
