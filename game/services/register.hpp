#pragma once
// The services folder's part of the game's start-up.
namespace engine {
class Scene;
}

namespace game {

// Registers the services' classes and enumeration names, and declares their settings (call it before
// the settings file is read, so values given there are checked). Safe to call more than once.
void registerServiceTypes();

// Creates the objects that live for the whole run, in the order they depend on each other: the start-up
// flags, the analytics wrapper, the ad manager and the ad panels, then the extra-track retriever. Call it
// while building the bootstrap scene, after the store object.
//
// Until the consent screen exists, the ad network is started when the bootstrap scene starts if the
// store records the player's consent ("UserConsent" = 1) or setting ads.assumeConsent is on.
void createServiceObjects(engine::Scene& scene);

} // namespace game
