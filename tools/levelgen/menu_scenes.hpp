#pragma once
// The screens before a run: "Splash" (the title over a moving backdrop), "UserConsent" (the consent
// dialog, then the wait for the main menu) and "MainMenu" (the menu with its daily and timed gifts,
// settings, help, rating and exit panels). Each has a 3D backdrop: a camera circling a vehicle on a
// turntable beside a few ramps.
#include "tools/levelgen/catalogue.hpp"

namespace engine {
class Scene;
}

namespace levelgen {

void buildSplashScene(const Catalogue& c, engine::Scene& into);
void buildUserConsentScene(const Catalogue& c, engine::Scene& into);
void buildMainMenuScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
