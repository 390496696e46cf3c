/*
 * Raises a static flag that scene components test before asking for ads, and keeps the first
 * object to awake as the run's instance, marked to survive scene loads. Later copies raise the
 * flag again but never replace that instance.
 */
#include "game/services/plugins_initialization.hpp"

namespace game {

bool PluginsInitialization::isPluginInitialized = false;
bool PluginsInitialization::isConsent = false;
bool PluginsInitialization::isRewarded = false;
Ref<PluginsInitialization> PluginsInitialization::instance_;

PluginsInitialization* PluginsInitialization::Instance() { return instance_.get(); }

void PluginsInitialization::awake() {
    isPluginInitialized = true;
    if (instance_) return;   // a scene's copy only repeats the flag
    instance_ = this;
    dontDestroyOnLoad(&gameObject());
}

void PluginsInitialization::start() { isPluginInitialized = true; }

void PluginsInitialization::onDestroy() {
    // A scene's copy also passes here when it is destroyed, and must not clear the reference to
    // the first object.
    if (instance_.get() == this) instance_.reset();
}

void PluginsInitialization::reflect(TypeInfo<PluginsInitialization>& t) {
    t.staticField("isPluginInitialized", &isPluginInitialized)
        .staticField("isConsent", &isConsent)
        .staticField("isRewarded", &isRewarded)
        .staticProperty("Instance", &PluginsInitialization::Instance);
}

} // namespace game
