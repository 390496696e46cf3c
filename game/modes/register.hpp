#pragma once
namespace game {

// The level timer and the special modes' classes.
void registerModeTypes();

} // namespace game
