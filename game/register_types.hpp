#pragma once
// Registers every reflected class of the game, so scene files, scene events and automation reach
// them by name. Safe to call more than once.
namespace game {

void registerGameTypes();

// Every engine module's types and settings, then the game's: what a scene file, the game and its
// tools may name. The synthesised clips are not among them (they live outside the game library).
void registerEngineAndGameTypes();

} // namespace game
