#pragma once
// What first-time completions open. "TotalLvlUnlocked" (T) counts the track levels completed for the
// first time; at these counts a world, a mode or vehicle 1 opens, and the completion panel's ways out
// lead to the screen that shows it. One table, read by the outcome and the completion panel.
#include "game/common/numbering.hpp"

namespace game::Unlocks {

inline constexpr int kFirstWorld = 3;       // a new world is announced ("newEnvUnlocked")
inline constexpr int kFirstMode = 5;        // a mode opens, chosen by the featured mode
inline constexpr int kSecondWorld = 6;      // "NewWorld7"
inline constexpr int kVehicleOne = 7;       // vehicle 1 is given
inline constexpr int kThirdWorld = 8;       // "NewWorld2"
inline constexpr int kSecondMode = 9;
inline constexpr int kThirdMode = 10;
inline constexpr int kFreeModeAfter = 14;   // more completions than this open free mode

constexpr bool opensWorld(int T) { return T == kFirstWorld || T == kSecondWorld || T == kThirdWorld; }
constexpr bool opensMode(int T) { return T == kFirstMode || T == kSecondMode || T == kThirdMode; }

// The mode a mode milestone opens, by the remote featured mode b: nothing for b outside
// [0, featuredMax]; `picked` for b in [pickLow, pickHigh]; `otherwise` for the rest. Opening a mode sets
// its availability and its level counter to its first level.
struct ModeOpening {
    int completions;
    int featuredMax;
    int pickLow, pickHigh;
    int picked, otherwise;
    bool yieldsToWorld;   // not opened when the first world is announced at the same completion
};
inline constexpr ModeOpening kModeOpenings[] = {
    {kFirstMode, 5, 0, 0, Mode::Dragon, Mode::Ramp, true},
    {kSecondMode, 4, 0, 1, Mode::Jungle, Mode::Dragon, false},
    {kThirdMode, 4, 3, 4, Mode::Jungle, Mode::SciFi, false},
};

// Worlds opened by the count alone, each with its flag.
struct WorldFlag {
    int completions;
    const char* key;
};
inline constexpr WorldFlag kWorldFlags[] = {{kSecondWorld, "NewWorld7"}, {kThirdWorld, "NewWorld2"}};

} // namespace game::Unlocks
