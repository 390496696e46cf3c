#pragma once
// The names of the game's scenes, as scene files, the loading screen and DataStorage.sceneToBeLoadName
// spell them. Header only: every folder of game/ may use it.

namespace game::Scenes {

inline constexpr const char* kBootstrap = "Bootstrap";   // built in code, the first of every run
inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kUserConsent = "UserConsent";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kModeSelection = "ModeSelection";
inline constexpr const char* kEnvSelection = "EnvSelection";     // the world selection
inline constexpr const char* kLevelSelection = "LevelSelection";
inline constexpr const char* kSelection = "Selection";           // the vehicle garage
inline constexpr const char* kSuperSelection = "SuperSelection"; // the super-car garage
inline constexpr const char* kVsScreen = "VsScreen";             // the race opponent draw
inline constexpr const char* kLoading = "Loading";
inline constexpr const char* kGamePlay = "GamePlay";

inline constexpr const char* kFirst = kSplash;   // where the bootstrap hands over

} // namespace game::Scenes
