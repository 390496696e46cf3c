#pragma once
namespace game {

// Sound and music: the manager, its sliders and click sounds.
void registerSoundTypes();

} // namespace game
