#include "game/gameplay/loading_scene.hpp"

#include "engine/ui/image.hpp"

namespace game {

void LoadingScene::reflect(TypeInfo<LoadingScene>& t) { t.field("FillBar", &LoadingScene::FillBar); }

} // namespace game
