#pragma once
// Registers the gameplay controller's classes (MainScript with its records, LoadingScene) with
// reflection, so the "GamePlay" and "Loading" scene files can name them. Idempotent.
namespace game {

void registerGameplayTypes();

} // namespace game
