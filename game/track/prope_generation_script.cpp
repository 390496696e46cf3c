#include "game/track/prope_generation_script.hpp"

#include "game/run/run_context.hpp"

namespace game {

Ref<PropeGenerationScript> PropeGenerationScript::instance;

void PropeGenerationScript::awake() {
    if (!instance) instance = this;
}

void PropeGenerationScript::onTriggerEnter(Collider&) {
    canPropeGenerate = true;
    // A prop owed while airborne appears at the touch-down.
    if (propeFlag) {
        propeFlag = false;
        if (RunContext* ms = RunContext::current()) ms->generateProper();
    }
}

void PropeGenerationScript::onTriggerExit(Collider&) { canPropeGenerate = false; }

void PropeGenerationScript::reflect(TypeInfo<PropeGenerationScript>& t) {
    using P = PropeGenerationScript;
    t.staticField("instance", &P::instance);
    t.field("canPropeGenerate", &P::canPropeGenerate).field("propeFlag", &P::propeFlag);
}

} // namespace game
