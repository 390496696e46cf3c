// (being written) prop gate
#include "game/track/prope_generation_script.hpp"

namespace game {
Ref<PropeGenerationScript> PropeGenerationScript::instance;
void PropeGenerationScript::awake() {}
void PropeGenerationScript::onTriggerEnter(Collider&) {}
void PropeGenerationScript::onTriggerExit(Collider&) {}
void PropeGenerationScript::reflect(TypeInfo<PropeGenerationScript>&) {}
} // namespace game
