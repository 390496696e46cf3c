#pragma once
// Track pieces that fly in from scattered places as the vehicle comes: when enabled every piece is
// hidden and thrown off its place; two fly home at the start and each piece the vehicle reaches
// (a "MixRamps" piece: each of its parts) brings in one more. The level's one instance also holds
// the ride cameras of the scripted rides.
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace engine {
class BoxCollider;
}

namespace game {

using namespace engine;

class AnimateTrack : public Behaviour {
public:
    static Ref<AnimateTrack> instance;   // the last created

    float animationSpeed = 12;           // units per second
    float positionThreshold = 12;        // how far a piece is thrown on local X and Y
    std::vector<Ref<GameObject>> tracksList;   // in driving order
    std::vector<Vec3> _originalPosition;       // the pieces' home local positions
    std::vector<Ref<GameObject>> spiralCameraFollows;   // the ride cameras, 0..3, hidden at start

    // Flies in the first piece that is not shown yet; nothing when every piece is shown.
    void StartMovingTrack();

    void awake() override;
    void onEnable() override;
    void start() override;
    static void reflect(TypeInfo<AnimateTrack>& t);

private:
    Routine fly(size_t index);
    bool scattered_ = false;   // a second enabling does not scatter the pieces again
};

// Added at run time to each piece (each part of a "MixRamps" piece): a tall trigger over it that,
// the first time anything enters, brings in the next piece when that was the player's vehicle.
class SingleTrack : public Behaviour {
public:
    Ref<AnimateTrack> animateTrack;
    bool triggerFlag = false;
    Ref<BoxCollider> boxCollider;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<SingleTrack>& t);
};

} // namespace game
