#pragma once
// What the player sees between the level introduction and the hand-over of the controls: the
// countdown text and a camera circling the waiting vehicle (the chase camera rig is hidden then).
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class Camera;
class Text;
} // namespace engine

namespace game {

using namespace engine;

// On the countdown object: "GET READY" first, then 3, 2, 1 and "GO!" one second apart, the "GO!" on
// the moment the controls arrive; then it hides `Panel` (the start count) so nothing covers the road.
class CountdownDisplay : public Behaviour {
public:
    Ref<Text> Label;
    Ref<GameObject> Panel;
    float controlsAt = 9;     // seconds after it is shown that the controls arrive
    float goSeconds = 0.8f;   // how long "GO!" stays

    // The text `t` seconds after it was shown ("" once it is over).
    std::string textAt(float t) const;

    void onEnable() override;
    void update() override;
    static void reflect(TypeInfo<CountdownDisplay>& t);

private:
    float elapsed_ = 0;
};

// On a starting-animation object: its own camera circles the player's vehicle, slowly closing in.
class StartingShot : public Behaviour {
public:
    Ref<engine::Camera> Cam;
    float radius = 11, height = 4.5f;
    float degreesPerSecond = 14;   // the sign picks the way round
    float startAngle = 140;        // degrees from straight ahead of the vehicle

    void onEnable() override;
    void lateUpdate() override;
    static void reflect(TypeInfo<StartingShot>& t);

private:
    void place();
    float elapsed_ = 0;
};

} // namespace game
