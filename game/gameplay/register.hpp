#pragma once
// Registers the gameplay controller's classes (MainScript with its records, LoadingScene) with
// reflection, so the gameplay and loading scene files can name them. Idempotent.
namespace game {

void registerGameplayTypes();
// The introductions' behaviours (cutscene_behaviours.cpp) and the in-run controls' (resume_time.cpp).
void registerCutsceneTypes();
void registerControlTypes();

} // namespace game
