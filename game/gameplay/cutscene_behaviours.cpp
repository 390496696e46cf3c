// (being written) introductions' behaviours
#include "game/gameplay/register.hpp"

namespace game {
void registerCutsceneTypes() {}
} // namespace game
