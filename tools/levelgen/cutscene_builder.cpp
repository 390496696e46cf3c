// (being written) cutscene content
#include "engine/core/game_object.hpp"
#include "game/gameplay/main_script.hpp"
#include "tools/levelgen/gameplay_scene.hpp"

namespace levelgen {

void buildCutscenes(game::MainScript&, engine::GameObject*, engine::GameObject*) {}

} // namespace levelgen
