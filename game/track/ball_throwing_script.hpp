#pragma once
// A gun that keeps throwing balls onto the track: every 4 s a copy of the next ball template appears
// where that template stands, as a child of the gun. The balls are tagged "balls"; a fall zone
// removes those that fall off.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Animator;
}

namespace game {

using namespace engine;

class ballThrowingScript : public Behaviour {
public:
    static Ref<ballThrowingScript> instance;   // the last created
    static constexpr float kInterval = 4.0f;   // seconds between balls

    std::vector<Ref<GameObject>> balls;   // templates; each one's position is where its copies appear
    Ref<Animator> Gun;                    // copies become children of its object
    int ballIndex = 0;

    // Starts one more throwing loop beside those already running.
    void generateBallsFun();

    void awake() override;
    void start() override;
    static void reflect(TypeInfo<ballThrowingScript>& t);

private:
    Routine throwing();
};

} // namespace game
