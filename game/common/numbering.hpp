#pragma once
// The numbering the whole game shares: modes, absolute level numbers, worlds and vehicles. Every
// screen, the store and the gameplay scene speak these numbers (they are stored as plain ints), so
// they are named here once and nowhere else. Header only: game/common is the bottom of game/.

namespace game {

// Game modes, as stored under "CurrentMode". Unscoped inside a namespace so that `mode == Mode::Jungle`
// compares with the stored int without casts.
namespace Mode {
enum : int {
    Ramp = 0,
    Dragon = 1,
    Jungle = 2,
    Stunt = 3,   // also the secret mode of the mode selection
    SciFi = 4,
    Pvp = 5,     // the race against one AI opponent
    Free = 6,    // free roam in the arena
    Derby = 7,   // the arena against armed AI trucks
};
inline constexpr int kTrackModes = 5;   // modes 0..4 are tracks of ten levels each
inline constexpr int kCount = 8;
constexpr bool isTrack(int mode) { return mode >= Ramp && mode < kTrackModes; }
constexpr bool isArena(int mode) { return mode == Free || mode == Derby; }
} // namespace Mode

// Absolute level numbers: track mode m owns 10·m … 10·m + 9, the derby 50 … 59; race levels are
// their own count (0 … 19), each mapped to a track by the gameplay scene.
namespace Levels {
inline constexpr int kPerMode = 10;
inline constexpr int kTrackCount = Mode::kTrackModes * kPerMode;   // 0 … 49
inline constexpr int kDerbyFirst = 50;
inline constexpr int kDerbyLast = 59;
inline constexpr int kRaceCount = 20;
// Installed with the game (the rest of the tracks come from the pack): jungle 20 … 24 and 27.
inline constexpr int kInstalledFirst = 20;
inline constexpr int kInstalledLast = 24;
inline constexpr int kInstalledExtra = 27;

constexpr int firstOf(int mode) { return mode == Mode::Derby ? kDerbyFirst : mode * kPerMode; }
constexpr int lastOf(int mode) { return mode == Mode::Derby ? kDerbyLast : mode * kPerMode + kPerMode - 1; }
// The track mode a level number belongs to (0 … 4), or -1 outside the tracks.
constexpr int modeOf(int level) { return level >= 0 && level < kTrackCount ? level / kPerMode : -1; }
constexpr bool isTrack(int level) { return level >= 0 && level < kTrackCount; }
constexpr bool isDerby(int level) { return level >= kDerbyFirst && level <= kDerbyLast; }
constexpr bool isInstalled(int level) {
    return (level >= kInstalledFirst && level <= kInstalledLast) || level == kInstalledExtra;
}
} // namespace Levels

// Worlds, as stored under "CurrentEnv": the sky and track look of a run. 0 … 3 are the worlds of the
// world selection; 3 … 6 are also the looks of the surprise levels of modes 1 … 4.
namespace World {
enum : int {
    City = 0,
    Galaxy = 1,
    Mountain = 2,
    Desert = 3,
    Jungle = 4,
    Stunt = 5,
    SciFi = 6,
};
inline constexpr int kSelectable = 4;   // the world selection offers 0 … 3
inline constexpr int kCount = 7;
} // namespace World

// Vehicles: the garage sells 0 … 11; super cars reach the gameplay scene as their number + 15.
namespace Vehicles {
inline constexpr int kGarageCount = 12;
inline constexpr int kSuperCarOffset = 15;
// The size a vehicle comes back at after a crash, which is the size its content is built at, so a
// respawn changes nothing a player sees: 1 for vehicles 3 and 4, 0.7 for every other.
inline constexpr float crashScale(int vehicle) { return vehicle == 3 || vehicle == 4 ? 1.0f : 0.7f; }
} // namespace Vehicles

} // namespace game
