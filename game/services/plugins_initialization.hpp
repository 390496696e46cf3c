#pragma once
// The start-up object whose flags tell the scenes that the services were set up: ad requests made by
// scene components wait for isPluginInitialized. The first one lives for the whole run.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class PluginsInitialization : public Behaviour {
public:
    static bool isPluginInitialized;   // the start-up object exists
    static bool isConsent;             // the player answered the consent dialog, either way
    static bool isRewarded;            // the level selection's unlock-by-video offer is under way

    // The start-up object of this run, or null.
    static PluginsInitialization* Instance();

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void reflect(TypeInfo<PluginsInitialization>& t);

private:
    static Ref<PluginsInitialization> instance_;
};

} // namespace game
