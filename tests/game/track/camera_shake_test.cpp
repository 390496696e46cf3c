// The gameplay camera's shake when a track collapses behind the vehicle: a jolt that dies away and
// leaves the camera where it was, again for each collapse, and cut short by the end of a ride.
#include <glm/geometric.hpp>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "game/track/damage_control.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

class CameraShake : public GameplayTest {
protected:
    // A collapse trigger far from the run, met only through the handler's entry.
    GameObject* collapse() {
        GameObject* t = GameObject::create("Collapse");
        t->setTag("destroyTracks");
        t->transform().setPosition(Vec3(0, -800, 0));
        t->addComponent<BoxCollider>()->setIsTrigger(true);
        return t;
    }
    // The largest offset of the camera from its rest over `seconds`.
    float largestOffset(Transform& cam, const Vec3& rest, float seconds) {
        float most = 0;
        for (int i = 0; i < int(seconds * 60); ++i) {
            frames(1);
            most = std::max(most, glm::length(cam.localPosition() - rest));
        }
        return most;
    }
};

TEST_F(CameraShake, ACollapseJoltsTheCameraEachTimeAndLeavesItAtRest) {
    startRun(0, 5, 0);
    ASSERT_NE(ms(), nullptr);
    Time::setTimeScale(1);
    GameObject* car = controlsPlayer(*ms());
    ASSERT_NE(car, nullptr);
    auto* dc = car->getComponent<game::DamageControl>();
    ASSERT_NE(dc, nullptr);
    Transform& cam = ms()->Mcamera->transform();
    auto* shake = ms()->Mcamera->getComponent<Animator>();
    ASSERT_NE(shake, nullptr);
    EXPECT_FALSE(shake->enabled()) << "still until something collapses";
    const Vec3 rest = cam.localPosition();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dc->Enter(collapse());
        frames(1);
        EXPECT_TRUE(shake->enabled());
        EXPECT_GT(largestOffset(cam, rest, 0.5f), 0.1f) << "the camera jolts";
        largestOffset(cam, rest, 1.0f);
        EXPECT_LT(glm::length(cam.localPosition() - rest), 1e-3f) << "and comes back to rest";
    }
}

} // namespace gptest
