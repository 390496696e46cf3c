#pragma once
namespace game {

// Sound and music, and device adaptation.
void registerAudioTypes();

} // namespace game
