#pragma once
// The screens before a run: "Splash" (the title over a moving backdrop), "UserConsent" (the consent
// dialog, then the wait for the main menu) and "MainMenu" (the menu with its daily and timed gifts,
// settings, help, rating and exit panels). Each has a 3D backdrop: a camera circling a vehicle on a
// turntable beside a few ramps.
#include <string>

#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace engine {
class Animator;
class GameObject;
class Scene;
} // namespace engine

namespace levelgen {

// ---- the menus' building blocks, shared by every screen ----

// The menus' palette: deep blue panels, a gold accent for titles and money, green to go on, red to
// leave, a light blue for everything else.
inline constexpr unsigned kMenuPanel = 0x10203a;
inline constexpr unsigned kGold = 0xffc21a;
inline constexpr unsigned kGo = 0x2ab84a;
inline constexpr unsigned kStop = 0xe0284a;
inline constexpr unsigned kBlue = 0x1a8cff;
inline constexpr unsigned kGrey = 0x5a6a84;

// A loop of `seconds` turning the object once round its vertical axis (`way` 1 or -1).
engine::Animator* spin(engine::GameObject* g, float seconds, float way);
// A display copy of a garage vehicle: its body and wheels only.
engine::GameObject* displayVehicle(const Catalogue& c, int number, engine::GameObject* parent, engine::Scene& scene);
// Sky, sun, ground, a few ramps, a vehicle on a turntable and a camera ("Main Camera") circling it.
void backdrop(const Catalogue& c, engine::Scene& into, const std::string& sky, int vehicle, float distance, float height,
              float orbitSeconds);
// The screen's canvas, 1280 × 720 reference pixels, the height kept.
engine::GameObject* canvasOf(engine::Scene& into);
// A button with a symbol over its caption (the symbol alone without a caption).
engine::GameObject* iconButton(const std::string& name, engine::GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size,
                               unsigned colour, const std::string& icon, const std::string& caption,
                               engine::GameObject* target = nullptr, const char* component = nullptr,
                               const char* method = nullptr, Value arg = Value());
// A modal panel: a dimming layer that blocks what is behind, a box with a coloured title band, and
// (with a target) a round close button in the box's corner. Boxes sit low enough to keep their title
// and close button clear of the top banner (the first 90 pixels).
engine::GameObject* modal(const std::string& name, engine::GameObject* parent, const std::string& title, Vec2 size,
                          unsigned accent, engine::GameObject* closeTarget = nullptr, const char* closeComponent = nullptr,
                          const char* closeMethod = nullptr, Value closeArg = Value());
// The box of a modal panel (its first child), where its content goes.
engine::GameObject* boxOf(engine::GameObject* modalPanel);

// ---- the scenes ----

void buildSplashScene(const Catalogue& c, engine::Scene& into);
void buildUserConsentScene(const Catalogue& c, engine::Scene& into);
void buildMainMenuScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
