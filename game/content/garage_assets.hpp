#pragma once
// What the garages dress vehicles with, drawn by code: tyre treads, stickers, the super cars' hero
// skins, the hero stages, the soft shadow under a car and the garage floor; each with a sprite for
// the lists' thumbnails, and the per-vehicle materials the customisation view writes into.
//
//   Textures/Tyres/0..5, Textures/Stickers/0..5 (and None, clear), Textures/Skins/0..4, Textures/Stages/0..4,
//   Textures/Shadow, Textures/GarageFloor          (and Sprites/Tyres/k, Sprites/Stickers/k, Sprites/Skins/k)
//   Garage/Tyre/<vehicle>, Garage/Sticker/<vehicle>, Garage/Skin/<vehicle>   materials of one vehicle
//   Garage/Stage, Garage/Shadow, Garage/Floor                                 materials of the stage
#include <string>

namespace game {

inline constexpr int kGarageTyres = 6;
inline constexpr int kGarageStickers = 6;
inline constexpr int kHeroSkins = 5;

// Adds them to engine::Assets (skipping those already there).
void registerGarageAssets();

} // namespace game
