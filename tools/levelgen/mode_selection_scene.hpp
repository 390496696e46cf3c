#pragma once
// "ModeSelection": the driver-type panel over the mode selection (five track-mode tiles, the icon
// strip, the race / free ride / derby buttons, the reward and secret-mode panels) and the super
// cars' introduction. Also the secret countdown display every screen that shows it uses.
#include <string>

#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace levelgen {

// The secret mode's countdown display: a dark pill with a clock, a caption and the time, bound to
// the run's SecretTimer by its SecretTimerLabel. 240 × 64 reference pixels at scale 1; put the
// returned object where the screen's secret-mode fields want a countdown display.
engine::GameObject* secretTimerLabel(const std::string& name, engine::GameObject* parent, const Anchor& a, Vec2 pos,
                                     const std::string& caption = "SECRET MODE IN", float scale = 1.0f);

void buildModeSelectionScene(const Catalogue& c, engine::Scene& into);

} // namespace levelgen
