// The race switch inside a track: gone outside a race; in a race its marker is hidden and the
// opponent drives the track's route.
#include "engine/render/mesh_renderer.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/modes/multiplayer_mode.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::MultiplayerMode;

namespace {
MultiplayerMode* raceSwitch() { return GameObject::findObjectOfType<MultiplayerMode>(true); }
} // namespace

TEST_F(GameplayTest, RaceSwitchLeavesSinglePlayerRunsAndHandsTheOpponentItsRoute) {
    // Jungle level 22 is the track of race 5; played alone, its marker goes away.
    startRun(2, 22, 0);
    frames(2);
    ASSERT_NE(raceSwitch(), nullptr);
    EXPECT_FALSE(raceSwitch()->gameObject().activeSelf());

    DataStorage::MultiPlayerMode = true;
    DataStorage::current_MultiLVl(5);
    startRun(5, 0, 0);
    frames(2);
    MultiplayerMode* sw = raceSwitch();
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->gameObject().activeSelf());
    EXPECT_FALSE(sw->getComponent<MeshRenderer>()->enabled()) << "the marker is not drawn in a race";
    ASSERT_NE(ms()->Opponent, nullptr);
    auto* ai = ms()->Opponent->getComponent<AIDriver>();
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(sw->Waypoints, nullptr);
    EXPECT_EQ(ai->waypointContainer.get(), sw->Waypoints.get());
}

} // namespace gptest
