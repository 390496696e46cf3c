#pragma once
// A derby opponent's health: contacts with the player cost both sides (the player nothing while the
// shield is up), at most once a second per opponent; the opponent's bar over its roof and the
// player's bar follow; at 0.1 or less the opponent is wrecked, below 0.1 the player is beaten.
#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
class ParticleSystem;
} // namespace engine

namespace game {

using namespace engine;

class DerbiCollisionDetection : public Behaviour {
public:
    static constexpr float kPlayerLoss = 0.1f;   // per contact, and per mine
    static constexpr float kWrecked = 0.1f;      // an opponent at or below this is wrecked
    static constexpr float kBeaten = 0.1f;       // the player below this is beaten
    static constexpr float kRearm = 1.0f;        // real seconds between two hits of one opponent

    // The most recently created opponent's health, or null.
    static DerbiCollisionDetection* Instance();

    float EnemyHealth = 1.0f;
    float EnemyHealthReduceFactor = 0.1f;
    int AiIndex = 0;
    Ref<Image> EnemyHealthBar;
    Ref<GameObject> HealthBarCanvas;
    Ref<ParticleSystem> Explosion;
    bool DerbiTriggered = false;
    bool Destroyed = false;
    bool Disabled = false;
    bool PlayerDisabled = false;

    void awake() override;
    void onEnable() override;
    void start() override;
    void lateUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onDestroy() override;

    void UpdateHealth();
    // Step 1 of UpdateHealth: both bars.
    void refreshBars();
    // Step 3 of UpdateHealth: the player's defeat, once.
    void applyPlayerDefeat();
    // The player's bar and defeat rule after a mine, through the latest opponent when there is one.
    static void playerHurtByMine();

    static void reflect(TypeInfo<DerbiCollisionDetection>& t);

private:
    void contact(Collider& other);
    Routine rearm();
    static Ref<DerbiCollisionDetection> instance_;
};

// The player's side of a defeat when no opponent reports it (a mine before the opponents come).
// Kept so a second mine does not report the same defeat again; cleared between runs.
struct DerbyDefeat {
    static bool reported;
    static void beat();   // hides the HUD, stops the player's vehicle, fails the level
};

} // namespace game
