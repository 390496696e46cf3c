#pragma once
// The look of each world, as the levels and the arena carry it: sky, haze, light from above and
// below, a tint of the sun, far hills and clouds (engine::WorldLook). One table, by the level
// language's look names (city, dragon, jungle, stunt, scifi) and "arena".
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace levelgen {

// Adds the look `name` to `object`; an unknown name throws std::invalid_argument naming the known ones.
void addWorldLook(engine::GameObject& object, const std::string& name);
const std::vector<std::string>& worldLookNames();

} // namespace levelgen
