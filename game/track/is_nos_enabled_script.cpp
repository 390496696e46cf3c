// (being written) nitro
#include "game/track/is_nos_enabled_script.hpp"

namespace game {
Ref<isNOSEnabledScript> isNOSEnabledScript::instance;
void isNOSEnabledScript::OnPointerDown() {}
void isNOSEnabledScript::OnPointerUp() {}
void isNOSEnabledScript::EndNitro() {}
void isNOSEnabledScript::NitroControls(bool) {}
void isNOSEnabledScript::awake() {}
void isNOSEnabledScript::reflect(TypeInfo<isNOSEnabledScript>&) {}
} // namespace game
