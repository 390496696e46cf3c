#pragma once
// The first scene of every run, built in code: it creates the objects that live for the whole run
// (the store object first, before any other behaviour reads the store) and then hands over to the
// first scene of the game.
//
// The direct way in: with the setting debug.mode at a game mode (debug.level and debug.vehicle
// optional), the bootstrap stores those choices as the menus would and goes straight to the gameplay scene.
#include <string>

#include "game/common/scene_names.hpp"

namespace game {

// Declares debug.mode, debug.level and debug.vehicle (all -1: off). Idempotent; registerBootstrapScene
// calls it too, but calling it before the settings file is read lets a wrong kind be refused there.
void defineBootstrapSettings();

// The choices of the direct way in, checked.
struct DirectEntry {
    int mode = -1;
    int level = -1;     // absolute level; the race level in mode 5
    int vehicle = 0;
};
// Reads the debug settings. True with `entry` filled when debug.mode asks for a run and every value
// is valid; false otherwise, with `error` naming the setting at fault (empty when debug.mode is off).
bool readDirectEntry(DirectEntry& entry, std::string& error);
// Stores the choices where the menus would leave them (mode, level, vehicle and its ownership).
void storeDirectEntry(const DirectEntry& entry);

// Registers the bootstrap scene. Once it runs it loads `next`, if a scene of that name is registered;
// otherwise the run stays in the bootstrap scene.
void registerBootstrapScene(std::string next = Scenes::kFirst);

} // namespace game
