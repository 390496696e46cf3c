// (being written) resume count
#include "game/gameplay/register.hpp"

namespace game {
void registerControlTypes() {}
} // namespace game
