#pragma once
// The look every screen before a run shares: the palette, the 3D backdrop (a vehicle on a turntable
// among ramps, the camera circling it), the canvas, icon buttons and modal panels. Built on the
// blocks of scene_build.hpp.
#include <string>

#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace engine {
class Scene;
}

namespace levelgen {

// Deep blue panels, a gold accent for titles and money, green to go on, red to leave, a light blue for
// everything else.
inline constexpr unsigned kMenuPanel = 0x10203a;
inline constexpr unsigned kGold = 0xffc21a;
inline constexpr unsigned kGo = 0x2ab84a;
inline constexpr unsigned kStop = 0xe0284a;
inline constexpr unsigned kBlue = 0x1a8cff;
inline constexpr unsigned kGrey = 0x5a6a84;

// A display copy of garage vehicle `number` under `parent`: its body and wheels only (no physics,
// sounds or effects), untagged.
GameObject* displayVehicle(const Catalogue& c, int number, GameObject* parent, Scene& scene);
// Sky, sun, ground, ramps, garage vehicle `vehicle` on a turntable and the camera circling it at
// `distance` and `height` once in `orbitSeconds`. The camera carries the effects source.
void backdrop(const Catalogue& c, Scene& into, const std::string& sky, int vehicle, float distance, float height,
              float orbitSeconds);
// "Canvas": 1280 × 720 reference, the height kept (wide screens get room at the sides).
GameObject* canvasOf(Scene& into);
// A button with a symbol over its caption (the symbol alone without a caption).
GameObject* iconButton(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour,
                       const std::string& icon, const std::string& caption, GameObject* target = nullptr,
                       const char* component = nullptr, const char* method = nullptr, Value arg = Value());
// A modal panel, hidden: a dimming layer that blocks what is behind, a box ("Box") with a coloured
// title band, and with a target a round "CloseButton" in the box's corner. Boxes sit low enough to
// keep their title and close button clear of the top banner (the first 90 pixels).
GameObject* modal(const std::string& name, GameObject* parent, const std::string& title, Vec2 size, unsigned accent,
                  GameObject* closeTarget = nullptr, const char* closeComponent = nullptr, const char* closeMethod = nullptr,
                  Value closeArg = Value());
GameObject* boxOf(GameObject* modalPanel);

} // namespace levelgen
