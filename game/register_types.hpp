#pragma once
// Registers every reflected class of the game, so scene files, scene events and automation reach
// them by name. Safe to call more than once.
namespace game {

void registerGameTypes();

} // namespace game
