#pragma once
// The first scene of every run, built in code: it creates the objects that live for the whole run
// (the store object first, before any other behaviour reads the store) and then hands over to the
// first scene of the game.
#include <string>

namespace game {

inline constexpr const char* kBootstrapScene = "Bootstrap";
inline constexpr const char* kFirstScene = "Splash";

// Registers the bootstrap scene. Once it runs it loads `next`, if a scene of that name is registered;
// otherwise the run stays in the bootstrap scene.
void registerBootstrapScene(std::string next = kFirstScene);

} // namespace game
